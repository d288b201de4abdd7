// pidfd liveness.
#include "platform/shm/process_liveness.h"

#include <errno.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brenvox::shm {

bool process_alive(pid_t pid) {
  if (pid <= 0) return false;
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno != ESRCH;
  // A pidfd becomes readable once its process has ended (also as a zombie).
  pollfd p{fd, POLLIN, 0};
  const bool ended = ::poll(&p, 1, 0) > 0;
  ::close(fd);
  return !ended;
}

}  // namespace brenvox::shm
