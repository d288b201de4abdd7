#include "platform/os/spinning_poll.h"

namespace brenvox {
namespace {

pollfd* entry_of(pollfd* fds, nfds_t count, const SpinLook* look) {
  if (!look || look->fd() < 0) return nullptr;
  for (nfds_t i = 0; i < count; ++i)
    if (fds[i].fd == look->fd()) return &fds[i];
  return nullptr;
}

int ready_entries(const pollfd* fds, nfds_t count) {
  int ready = 0;
  for (nfds_t i = 0; i < count; ++i) ready += fds[i].revents != 0;
  return ready;
}

}  // namespace

int poll_spinning_first(pollfd* fds, nfds_t count, SpinClock::time_point spin_until, int timeout_ms,
                        SpinLook* look, SpinGate* gate) {
  if (timeout_ms == 0 || SpinClock::now() >= spin_until) return ::poll(fds, count, timeout_ms);
  if (!gate) gate = &thread_spin_gate();
  if (!gate->open()) return ::poll(fds, count, timeout_ms);
  pollfd* looked = entry_of(fds, count, look);
  for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
  if (looked) look->announce(spin_until);
  int ready = 0;
  while (ready == 0 && SpinClock::now() < spin_until) {
    if (looked && look->ready()) break;
    ready = ::poll(fds, count, 0);
  }
  if (looked) {
    look->withdraw();
    // What came while it was announced may have come without a wake-up.
    if (ready >= 0 && look->ready()) {
      looked->revents = static_cast<short>(looked->revents | POLLIN);
      ready = ready_entries(fds, count);
    }
  }
  gate->spun(ready != 0);
  return ready != 0 ? ready : ::poll(fds, count, timeout_ms);
}

}  // namespace brenvox
