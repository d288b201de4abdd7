// Main, step by step.
#include "app/shell/startup.h"

#include "app/shell/help_commands.h"
#include "app/shell/login_window.h"
#include "app/shell/splash.h"
#include "platform/forms/application.h"
#include "platform/forms/control.h"

namespace tavrel::shell {

// Runs the sequence that brings the program up, both at program start and after a change of work
// area. The constructor stores Main in the context as a callback holding this, so the shell must
// stay at its address for as long as that callback can run. Main reads ReloginFlag first to tell
// the two kinds of run apart, and clears it once the login has succeeded.
Shell::Shell(ShellContext& context, brenvox::corvinde::ClientApi& api) : context_(context), api_(api) {
  context_.run_main = [this] { Main(); };
}

void Shell::reset_shared_state() {
  records::ModuleState& state = context_.state;
  state.MeterFormContext.clear();
  state.CustomerSortString.clear();
  state.CustomerPrintFlags.clear();
  state.ValidityPresent = true;
  state.RecordMode = records::record_mode::kNone;
  state.DetailLookupsOn = true;
  state.EditingGrid = -1;
  state.GridEditorsShown.fill(false);
  state.LookupMode = 0;
}

bool Shell::log_in() {
  brenvox::forms::Application& app = context_.app;
  bool logged_in = false;
  while (!logged_in && !app.ended()) {
    // Each attempt gets a login window of its own; OK is read before the unload, while the window
    // is still as the operator left it.
    auto login = app.create<LoginWindow>(context_);
    app.show_modal(*login);
    logged_in = login->OK;
    app.unload(*login);
  }
  return logged_in;
}

void Shell::Main() {
  brenvox::forms::Application& app = context_.app;
  records::ModuleState& state = context_.state;
  const bool program_start = !state.ReloginFlag;
  reset_shared_state();
  context_.help_file = program_path(context_.site, kHelpIndex);
  if (program_start) {
    main_window_ = app.create<MainWindow>(context_, api_);
    app.load(*main_window_);
    state.MainWindow = main_window_.get();
    state.Corvinde1 = &main_window_->Corvinde1;
    state.CapacityList = &main_window_->List1;
    main_window_->Corvinde1.Stato = brenvox::corvinde::stato::kNothingSent;
    main_window_->Corvinde1.Host = context_.site.database_host;
  }
  // Without a login Main ends here: the main window stays loaded but is not shown, and ReloginFlag
  // keeps its value.
  if (!log_in()) return;
  if (splash_ && splash_->loaded()) app.unload(*splash_);
  splash_ = app.create<SplashWindow>();
  if (program_start) {
    splash_->get<brenvox::forms::Frame>("fraMainFrame").set_caption(version_text(context_.version));
  }
  splash_->show_while_loading();
  // Lets waiting events run, so the splash can paint before showing the main window takes the
  // thread.
  app.do_events();
  state.ReloginFlag = false;
  app.show(*main_window_);
  splash_->leave();
}

}  // namespace tavrel::shell
