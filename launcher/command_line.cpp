// Reading the launcher's command line.
#include "launcher/command_line.h"

namespace brenvox::gavrotti {
namespace {

// Cuts the command line at fixed positions: character 0 is the mode, the next six are the
// program's name, and the folder runs from position 7 to the end, so blanks inside it survive.
constexpr std::size_t kProgramNameLength = 6;
constexpr std::size_t kFolderStart = 1 + kProgramNameLength;

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<LauncherCommandLine> parse_command_line(std::string_view text) {
  // At least 8 characters are needed, which also keeps text[0] and both substr calls in range.
  if (text.size() <= kFolderStart) return std::nullopt;
  std::string_view folder = trim_blanks(text.substr(kFolderStart));
  if (folder.empty()) return std::nullopt;

  LauncherCommandLine line;
  char mode = text[0];
  // A character that is no digit becomes mode 0, while 3 to 9 pass through for the caller to
  // judge.
  line.download_mode = (mode >= '0' && mode <= '9') ? mode - '0' : kNewProgramFile;
  for (char c : text.substr(1, kProgramNameLength)) line.program_name += ascii_lower(c);
  line.install_folder = std::string(folder);
  return line;
}

}  // namespace brenvox::gavrotti
