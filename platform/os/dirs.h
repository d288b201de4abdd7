// Directories, the current folder, the system directory and the temporary
// folder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/os/errors.h"

namespace brenvox::os {

// Modes for new directories: shared ones (reduced by the umask) and private
// ones, which only the owner may enter.
constexpr unsigned kSharedDirMode = 0777;
constexpr unsigned kPrivateDirMode = 0700;

// Creates one directory; an existing one answers kAlreadyExists.
SysError make_dir(const char* path, unsigned mode = kSharedDirMode);
SysError remove_dir(const char* path);

struct DirEntry {
  std::string name;
  bool is_directory = false;
  std::int64_t created = 0;  // seconds since 1970
  std::int64_t written = 0;
};

// One pass over a directory's entries, without "." and "..".
class DirStream {
 public:
  DirStream() = default;
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;
  ~DirStream() { close(); }

  SysError open(const char* path);
  // kOk with the next entry, kNoMoreFiles at the end, or another error.
  SysError next(DirEntry* entry);
  void close();
  bool is_open() const { return dir_ != nullptr; }

 private:
  void* dir_ = nullptr;  // DIR*
  std::string path_;
};

// The current folder, without a trailing separator.
SysError current_dir(std::string* path);

// The per-machine directory that stands for the Windows directory:
// $BRENVOX_SYSTEM_DIR, else ${XDG_DATA_HOME:-$HOME/.local/share}/brenvox,
// created (mode 0700) when missing. No trailing separator.
SysError system_dir(std::string* path);

// The folder for temporary files: $TMPDIR, else /tmp. No trailing separator.
std::string temp_dir();

// Makes a new folder that only the owner may enter, under temp_dir(), named
// prefix followed by six characters no other folder there has.
SysError make_private_temp_dir(const char* prefix, std::string* path);

}  // namespace brenvox::os
