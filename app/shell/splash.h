// The splash window frmSplash: shown without waiting while the main window
// comes up after a login, and unloaded once the main window shows, but not
// before it was up long enough to be read. Its frame's caption is the
// program's version; its product label, the program's title.
#pragma once

#include "platform/forms/form_definition.h"

namespace tavrel::shell {

class SplashWindow : public brenvox::forms::DefinedForm {
 public:
  explicit SplashWindow(brenvox::forms::Application& app);

  // Shows it without taking the keys and starts its reading time.
  void show_while_loading();
  // The main window shows: it goes now, or when its reading time is over.
  void leave();

 protected:
  void on_load() override;

 private:
  void close_if_done();

  bool read_ = false;
  bool left_ = false;
};

}  // namespace tavrel::shell
