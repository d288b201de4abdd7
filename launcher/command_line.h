// The launcher's command line: one mode digit, the six-character name of the
// program to update, then its installation folder, with no separators.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brenvox::gavrotti {

// What the first character asks for; any other digit asks for nothing.
enum DownloadMode : int { kNewProgramFile = 0, kInstaller = 1, kFullArchive = 2 };

struct LauncherCommandLine {
  int download_mode = kNewProgramFile;
  std::string program_name;    // lower case
  std::string install_folder;  // without blanks at either end
};

// Null when the text is too short to hold all three fields, or the folder is
// only blanks: there is then no program to start.
std::optional<LauncherCommandLine> parse_command_line(std::string_view text);

}  // namespace brenvox::gavrotti
