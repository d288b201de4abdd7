#include "renderer/script_path.h"

#include <algorithm>

namespace brenvox::stampa {
namespace {

std::optional<std::string> checked(std::string path) {
  if (path.size() > kMaxPathLength) return std::nullopt;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::optional<std::string> script_path(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return checked(std::string(text));
}

std::optional<std::string> output_path(std::string_view command_line) {
  while (!command_line.empty() && (command_line.back() == ' ' ||
                                   (command_line.back() >= 9 && command_line.back() <= 13)))
    command_line.remove_suffix(1);
  return checked(std::string(command_line) + ".pdf");
}

}  // namespace brenvox::stampa
