// A poll that looks without sleeping for a moment before it sleeps. A reply
// or request that comes within that moment is taken at once; a thread that
// slept must be woken, which on a virtual machine with idle processors
// costs more than a whole local round trip.
#pragma once

#include <poll.h>

#include <chrono>

#include "platform/os/spin_gate.h"

namespace brenvox {

class PollSet;

using SpinClock = std::chrono::steady_clock;

// How long a peer that has just been sent something is looked for without
// sleeping: enough for a short request to be served on the same machine.
constexpr std::chrono::microseconds kReplySpin{100};

// Something in memory that the spin looks at between its looks into the
// kernel, standing for one of the polled descriptors. While it is announced,
// until the spin's deadline, its peers may leave that descriptor's wake-up
// out, so the spin withdraws it before sleeping and looks once more:
// withdraw() must order its write before the ready() that follows, as a
// poster orders its message before reading the announcement.
class SpinLook {
 public:
  virtual ~SpinLook() = default;
  // The descriptor it stands for, read ready when ready() is.
  virtual int fd() const = 0;
  virtual void announce(SpinClock::time_point until) = 0;
  virtual void withdraw() = 0;
  virtual bool ready() const = 0;
  // Sleeps on its descriptor alone, at most timeout_ms (> 0), taking the
  // wake-up that ends the sleep: 1 when one was taken, 0 when none came,
  // -1 when it cannot wait so and a poll must.
  virtual int wait_taking(int /*timeout_ms*/) { return -1; }
  // The same without sleeping, for the spin's looks when its descriptor is
  // all that is watched: a look that finds something has taken it already.
  virtual int try_taking() { return -1; }
};

// poll(fds, count, timeout_ms), except that until `spin_until` it looks
// without sleeping, and at `look` too when one is given and its descriptor
// is among fds, when the gate (null: the thread's own) lets it. Each look
// into the kernel lets anything else ready to run on this processor take
// its turn. When `look`'s descriptor is all it watches, for reading, its
// looks and its sleep are the look's own, which take what they find. Returns
// what poll returns. Its looks go through `set` when one is given.
int poll_spinning_first(pollfd* fds, nfds_t count, SpinClock::time_point spin_until, int timeout_ms,
                        SpinLook* look = nullptr, SpinGate* gate = nullptr, PollSet* set = nullptr);

}  // namespace brenvox
