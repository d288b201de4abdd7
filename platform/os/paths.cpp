/*
 * Turns paths written with either separator into the form used on disk.
 */
#include "platform/os/paths.h"

namespace brenvox::os {

std::string native_path(const char* path) {
  // Null becomes an empty path, as std::string cannot be built from null.
  std::string native = path != nullptr ? path : "";
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

std::string path_under(std::string_view folder, std::string_view path) {
  while (!path.empty() && is_separator(path.front())) path.remove_prefix(1);
  std::string under(folder);
  under += '/';
  for (char c : path) under += c == '\\' ? '/' : c;
  return under;
}

}  // namespace brenvox::os
