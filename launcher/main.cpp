// gavrotti: brings an installation of the main program, or of its sibling,
// up to date from the download site, then starts it. Everything happens in
// the download center window, shown modally; the program ends with it.
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher/curl_downloader.h"
#include "launcher/settings.h"
#include "launcher/window/download_center_form.h"
#include "platform/forms/application.h"
#include "platform/forms/desktop_services.h"
#include "platform/forms/qt/desktop_session.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/forms/qt/qt_services.h"
#include "platform/shell/open_document.h"

namespace {

using namespace brenvox;
using namespace brenvox::gavrotti;

// The folder the launcher's own program file is in.
std::string launcher_folder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  if (!forms::desktop_reachable()) {
    std::fputs("gavrotti: there is no desktop to show the window on\n", stderr);
    return 2;
  }

  // The caller hands over one text; a shell may have cut it at blanks.
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }

  std::string folder = launcher_folder();
  LauncherSettings settings = default_settings(folder);
  std::string reason;
  if (!apply_settings_file(folder + "/" + kSettingsFileName, &settings, &reason))
    std::fprintf(stderr, "gavrotti: %s\n", reason.c_str());

  QApplication qt(argc, argv);
  forms::QtMessageBoxes boxes;
  forms::QtInputBoxes input;
  forms::QtFileDialogs dialogs;
  forms::QtClipboard clipboard;
  forms::IniSettings user_settings;
  forms::SpawnStarter starter;
  shell::DesktopOpener opener;
  forms::PdfPrinters printers(opener);
  forms::SystemClock clock;
  forms::Application app({&boxes, &input, &dialogs, &clipboard, &user_settings, &starter,
                          &opener, &printers, &clock},
                         "Gavrotti");
  forms::QtBackend backend(app);

  CurlDownloader downloader(settings.limits);
  auto window = app.create<DownloadCenterForm>(downloader, settings, command_line);
  app.show_modal(*window);

  const std::string& failure = window->center().failure_reason();
  if (failure.empty()) return 0;
  std::fprintf(stderr, "gavrotti: %s\n", failure.c_str());
  return 1;
}
