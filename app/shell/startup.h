// The start-up procedure Main: it resets the shared state, creates and
// loads the main window with its query control at program start, shows the
// login until an operator has logged in, then the splash window, and shows
// the main window. A change of work area runs it again with ReloginFlag
// set (context.run_main): the main window and its session stay, the login
// and the splash come again. User-interface thread only.
#pragma once

#include <memory>

#include "app/shell/main_window.h"
#include "app/shell/shell_context.h"
#include "app/shell/splash.h"

namespace brenvox::corvinde {
class ClientApi;
}

namespace tavrel::shell {

class Shell {
 public:
  // Sets context.run_main to Main; `api` is the engine the main window's
  // query control speaks to. Both must outlive the shell.
  Shell(ShellContext& context, brenvox::corvinde::ClientApi& api);

  void Main();
  // The main window, nullptr before the first Main.
  MainWindow* main_window() const { return main_window_.get(); }

 private:
  void reset_shared_state();
  // Shows the login until it succeeds; false when the program ended.
  bool log_in();

  ShellContext& context_;
  brenvox::corvinde::ClientApi& api_;
  std::shared_ptr<MainWindow> main_window_;
  std::shared_ptr<SplashWindow> splash_;
};

}  // namespace tavrel::shell
