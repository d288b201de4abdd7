#include "platform/os/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brenvox::os {
namespace {

bool read_to_end(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

std::optional<FileContents> read_regular_file(const std::string& path) {
  // O_NONBLOCK lets the open of a FIFO return at once instead of waiting for
  // a writer; fstat then refuses it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  FileContents contents;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    contents.device = static_cast<std::uint64_t>(st.st_dev);
    contents.inode = static_cast<std::uint64_t>(st.st_ino);
    ok = read_to_end(fd, contents.bytes);
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return contents;
}

bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace brenvox::os
