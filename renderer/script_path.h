#pragma once
// File names as scripts and the command line give them.
#include <optional>
#include <string>
#include <string_view>

namespace brenvox::stampa {

inline constexpr size_t kMaxPathLength = 1279;

// Trailing blanks are dropped and "\" separators become "/"; a name longer
// than the limit is refused.
std::optional<std::string> script_path(std::string_view text);

// The PDF beside the script: the command line without trailing white space,
// with ".pdf" appended, separators as above.
std::optional<std::string> output_path(std::string_view command_line);

}  // namespace brenvox::stampa
