// gavrotti: brings an installation of the main program, or of its sibling,
// up to date from the download site, then starts it.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "launcher/curl_downloader.h"
#include "launcher/download_center.h"
#include "launcher/program_starter.h"
#include "launcher/settings.h"
#include "launcher/terminal_window.h"
#include "platform/shell/open_document.h"

namespace {

// The folder the launcher's own program file is in.
std::string launcher_folder() {
  std::error_code error;
  auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(".") : self.parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace brenvox;
  using namespace brenvox::gavrotti;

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

  CurlDownloader downloader(settings.limits);
  SpawnStarter starter;
  shell::DesktopOpener opener;
  DownloadCenter center({downloader, starter, opener, terminal_repaint(stdout)}, settings);
  run_on_terminal(center, command_line, stdout, stdin);

  if (center.failure_reason().empty()) return 0;
  std::fprintf(stderr, "gavrotti: %s\n", center.failure_reason().c_str());
  return 1;
}
