#include "platform/os/spinning_poll.h"

namespace brenvox {

int poll_spinning_first(pollfd* fds, nfds_t count, SpinClock::time_point spin_until, int timeout_ms) {
  while (timeout_ms != 0 && SpinClock::now() < spin_until) {
    const int ready = ::poll(fds, count, 0);
    if (ready != 0) return ready;
  }
  return ::poll(fds, count, timeout_ms);
}

}  // namespace brenvox
