#pragma once
// File names as scripts and the command line give them.
#include <optional>
#include <string>
#include <string_view>

namespace brenvox::stampa {

inline constexpr size_t kMaxPathLength = 1279;

// The name without its trailing white space (blanks, tabs, line and page
// ends). The script and its PDF are named through this one rule, so a name
// that reads one file never writes the PDF of another.
std::string_view without_trailing_space(std::string_view text);

// The trimmed name with "\" separators turned into "/"; a name longer than
// the limit is refused.
std::optional<std::string> script_path(std::string_view text);

// The PDF beside the script: the script's name as above with ".pdf"
// appended, within the same limit.
std::optional<std::string> output_path(std::string_view command_line);

}  // namespace brenvox::stampa
