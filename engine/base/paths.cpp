/*
 * Edits and inspects path text in the caller's buffers without asking the disk whether anything
 * exists; both kinds of separator are accepted on the way in.
 */
#include "engine/base/paths.h"

#include <cctype>
#include <cstring>

#include "platform/os/paths.h"

namespace brenvox {

int path_add_backslash(char* path, std::size_t size) {
  std::size_t length = std::strlen(path);
  // The 2 counts the new separator and the terminator: "abc" in 4 bytes needs 5 and is left alone.
  if (length == 0 || os::is_separator(path[length - 1]) || length + 2 > size) return 0;
  path[length] = '/';
  path[length + 1] = '\0';
  return 1;
}

void path_current_dir(char* buffer) { std::memcpy(buffer, "./", 3); }

int path_is_absolute(const char* path) {
  if (os::is_separator(path[0])) return 1;
  // The tests stop at the first mismatch, so a path of one or two characters is not read past its
  // terminator.
  return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
                 os::is_separator(path[2])
             ? 1
             : 0;
}

const char* path_file_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (os::is_separator(*p)) name = p + 1;
  return name;
}

void path_normalize_separators(char* path) {
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
}

}  // namespace brenvox
