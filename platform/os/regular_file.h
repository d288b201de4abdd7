// Reading whole input files that a script or a setting names. Such a name
// may point at a FIFO, a device or a folder; opening those for reading can
// wait for ever for a writer, so only regular files are read, and the test
// is made on the open file without waiting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brenvox::os {

struct FileContents {
  std::string bytes;
  // Which file was read, to tell two names of one file apart.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// The whole file; nothing when it cannot be opened, is no regular file
// (after following links) or cannot be read to its end.
std::optional<FileContents> read_regular_file(const std::string& path);

// Whether the path names a regular file now, for files that a library opens
// by name itself.
bool is_regular_file(const std::string& path);

}  // namespace brenvox::os
