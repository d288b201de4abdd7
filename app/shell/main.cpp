// tavrel: the main program of the office. It finds its site, installs the
// session scripts that its sessions run, and runs the shell's start-up on
// the desktop: the login, the main window with its menu and toolbar, and
// the data windows opened from them.
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/database/session_scripts.h"
#include "app/records/module_state.h"
#include "app/shell/program_site.h"
#include "app/shell/shell_context.h"
#include "app/shell/startup.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "controls/querycontrol/client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/desktop_services.h"
#include "platform/forms/qt/desktop_session.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_services.h"
#include "platform/msgbox/terminal_text.h"

namespace {

namespace forms = brenvox::forms;

constexpr const char* kTitle = "Tavrel";

// The per-user settings: "${XDG_CONFIG_HOME:-~/.config}/tavrel".
std::string user_settings_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  const std::string base = config && *config ? config : std::string(home ? home : "") + "/.config";
  return base + "/tavrel";
}

// The folder of the program's own executable, where the launcher is
// installed beside it.
std::string installation_folder() {
  std::error_code ignored;
  return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().string();
}

// A failure before the shell starts: on standard error, and in a box for a
// person who started the program from the desktop.
int refuse(brenvox::MessageBoxes& boxes, const std::string& text) {
  std::fprintf(stderr, "tavrel: %s\n", text.c_str());
  brenvox::MessageBoxRequest box;
  box.text = brenvox::terminal_input_to_cp1252(text);
  box.title = kTitle;
  box.icon = brenvox::MsgIcon::error;
  boxes.show(box);
  return 1;
}

int run_program(int argc, char** argv) {
  QApplication qt(argc, argv);
  forms::QtMessageBoxes boxes;
  forms::QtInputBoxes input;
  forms::QtFileDialogs dialogs;
  forms::QtClipboard clipboard;
  forms::IniSettings settings(user_settings_folder());
  forms::SpawnStarter starter;
  brenvox::shell::DesktopOpener opener;
  forms::PdfPrinters printers(opener);
  forms::SystemClock clock;

  std::string error;
  auto site = tavrel::shell::find_program_site(&error);
  if (!site) return refuse(boxes, error);
  // The engine's in-process dataserver serves the site's data folder when
  // the site's database host is answered in-process.
  setenv("BRENVOX_DATA_DIR", site->data_folder.c_str(), 1);
  if (!tavrel::session::install_session_scripts(&error))
    return refuse(boxes, "the session scripts cannot be installed: " + error);

  // The module state outlives the application, whose forms point at it.
  tavrel::records::ModuleState state;
  forms::Application app({&boxes, &input, &dialogs, &clipboard, &settings, &starter, &opener, &printers, &clock},
                         kTitle);
  forms::QtBackend backend(app);
  brenvox::fendrix::add_input_field_view(backend.views());
  tavrel::shell::ShellContext context{app,
                                      state,
                                      *site,
                                      installation_folder(),
                                      std::vector<std::string>(argv + 1, argv + argc),
                                      tavrel::program_version(),
                                      {},
                                      {}};
  brenvox::corvinde::EngineClientApi api;
  tavrel::shell::Shell shell(context, api);
  shell.Main();
  return backend.run();
}

}  // namespace

int main(int argc, char** argv) {
  if (!forms::desktop_reachable()) {
    std::fputs("tavrel: there is no desktop to show the program's windows on (neither DISPLAY nor WAYLAND_DISPLAY "
               "answers).\nRun it on a desktop, or on a virtual display: xvfb-run -a tavrel\n",
               stderr);
    return 2;
  }
  return run_program(argc, argv);
}
