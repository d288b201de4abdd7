/*
 * Puts the bytes in a new file beside the target and renames it into place once complete, so the
 * target's name passes from old contents to new in one step.
 */
#include "platform/pdf/file_output.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/os/whole_files.h"

namespace brenvox::pdf {
namespace {

mode_t default_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool replace_file_contents(const std::string& target, std::string_view bytes) {
  std::vector<char> name(target.begin(), target.end());
  for (char c : std::string_view(".tmpXXXXXX")) name.push_back(c);
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  // mkstemp opens the file to its owner alone, so the mode is widened first, to 0644 under a umask
  // of 022. The sync comes before the rename so that the target's name does not reach disk ahead
  // of its data.
  bool ok = ::fchmod(fd, default_file_mode()) == 0 && os::write_all(fd, bytes) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(name.data(), target.c_str()) == 0;
  if (!ok) ::unlink(name.data());
  return ok;
}

}  // namespace brenvox::pdf
