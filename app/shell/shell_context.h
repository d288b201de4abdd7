// What the parts of the program's shell share for one run: the application
// and its module state, the site, where the program is installed, how it
// was started, and the start-up procedure that a change of work area runs
// again. User-interface thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/database/program_version.h"
#include "app/records/module_state.h"
#include "app/shell/program_site.h"
#include "platform/forms/application.h"

namespace tavrel::shell {

// The section of the per-user settings that the login and the main window
// keep their values in.
inline constexpr const char* kSettingsSection = "Settings";

struct ShellContext {
  brenvox::forms::Application& app;
  records::ModuleState& state;
  ProgramSite site;
  // The folder of the program's executable; the launcher is installed beside it.
  std::string installation_folder;
  // The command line after the program's name.
  std::vector<std::string> arguments;
  ProgramVersion version = program_version();
  // The help file setting; Main sets it, empty means none is known.
  std::string help_file;
  // Runs the start-up procedure Main again (a change of work area).
  std::function<void()> run_main;
};

}  // namespace tavrel::shell
