/*
 * Trims a file name, refuses it when too long and unifies its separators; script and PDF names
 * pass through the same steps.
 */
#include "renderer/script_path.h"

#include <algorithm>

namespace brenvox::stampa {
namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::optional<std::string> checked(std::string path) {
  if (path.size() > kMaxPathLength) return std::nullopt;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

}  // namespace

std::string_view without_trailing_space(std::string_view text) {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::string> script_path(std::string_view text) {
  return checked(std::string(without_trailing_space(text)));
}

// The suffix counts towards the limit, so the longest script name that gets a PDF has 1275 bytes.
std::optional<std::string> output_path(std::string_view command_line) {
  return checked(std::string(without_trailing_space(command_line)) + ".pdf");
}

}  // namespace brenvox::stampa
