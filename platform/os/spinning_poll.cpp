/*
 * Looks repeatedly without sleeping until a deadline, then sleeps if nothing came. A SpinLook is
 * announced before the loop and withdrawn after it, before any sleep, and the gate learns how the
 * spin ended. When the look covers the only descriptor, it takes wake-ups itself; otherwise the
 * looks into the kernel go through the PollSet or plain poll.
 */
#include "platform/os/spinning_poll.h"

#include "platform/os/poll_set.h"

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

int poll_in(PollSet* set, pollfd* fds, nfds_t count, int timeout_ms) {
  return set ? set->poll(fds, count, timeout_ms) : ::poll(fds, count, timeout_ms);
}

// Whether look stands for the only descriptor watched, for reading.
bool look_is_all(const pollfd* fds, nfds_t count, SpinLook* look) {
  // The events must be exactly POLLIN, since the look can tell nothing about writing.
  return count == 1 && look && look->fd() >= 0 && fds[0].fd == look->fd() && fds[0].events == POLLIN;
}

// The sleep after any spin: in the look's own wait when it stands for
// the only descriptor watched, else a poll.
int sleep_on(pollfd* fds, nfds_t count, int timeout_ms, SpinLook* look, PollSet* set) {
  // Zero and negative timeouts go to poll, as wait_taking accepts only positive ones.
  if (timeout_ms > 0 && look_is_all(fds, count, look)) {
    const int taken = look->wait_taking(timeout_ms);
    if (taken >= 0) {
      fds[0].revents = taken ? POLLIN : 0;
      return taken;
    }
  }
  return poll_in(set, fds, count, timeout_ms);
}

}  // namespace

int poll_spinning_first(pollfd* fds, nfds_t count, SpinClock::time_point spin_until, int timeout_ms,
                        SpinLook* look, SpinGate* gate, PollSet* set) {
  if (timeout_ms == 0 || SpinClock::now() >= spin_until) return sleep_on(fds, count, timeout_ms, look, set);
  if (!gate) gate = &thread_spin_gate();
  if (!gate->open()) return sleep_on(fds, count, timeout_ms, look, set);
  pollfd* looked = entry_of(fds, count, look);
  // Cleared here because a spin that only asks the look never reaches poll, and ready_entries
  // counts these fields later.
  for (nfds_t i = 0; i < count; ++i) fds[i].revents = 0;
  if (looked) look->announce(spin_until);
  const bool taking = look_is_all(fds, count, look);
  int ready = 0;
  while (ready == 0 && SpinClock::now() < spin_until) {
    // Leaves ready at zero; the look after withdraw sets POLLIN and the count.
    if (looked && look->ready()) break;
    // Above zero means something was taken, zero means look again, and below zero means the kernel
    // must be asked.
    const int taken = taking ? look->try_taking() : -1;
    if (taken > 0) {
      fds[0].revents = POLLIN;
      ready = 1;
    } else if (taken < 0) {
      ready = poll_in(set, fds, count, 0);
    }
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
  // An error from poll also ends the loop and is returned as it is. A fruitless spin is followed
  // by a sleep of the full timeout_ms.
  return ready != 0 ? ready : sleep_on(fds, count, timeout_ms, look, set);
}

}  // namespace brenvox
