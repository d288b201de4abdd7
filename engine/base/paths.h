// Path helpers. Both "\" and "/" separate folders; what these routines add
// is always "/", the separator on disk.
#pragma once

#include <cstddef>

namespace brenvox {

// Appends a separator to a non-empty path that does not end in one, when the
// buffer of `size` bytes has room; 1 when it appended one.
int path_add_backslash(char* path, std::size_t size);
// Writes the local directory "./" (the buffer holds at least 3 bytes).
void path_current_dir(char* buffer);
// 1 when the path begins with a separator, or with a letter, a colon and a
// separator.
int path_is_absolute(const char* path);
// The part after the last separator (the whole path when there is none).
const char* path_file_name(const char* path);
// Turns every separator into "/" in place.
void path_normalize_separators(char* path);

}  // namespace brenvox
