// Whole-file reading and writing over a POSIX descriptor.
#include "platform/os/whole_files.h"

#include <unistd.h>

#include <cerrno>

namespace brenvox::os {

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal came before any byte was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return false;
    }
    // A short write of 4 bytes out of 10 leaves the last 6 for the next turn.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool read_all(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      // Nothing was read yet, so no bytes are lost by trying again.
      if (errno == EINTR) continue;
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace brenvox::os
