// A poll that looks without sleeping for a moment before it sleeps. A reply
// or request that comes within that moment is taken at once; a thread that
// slept must be woken, which on a virtual machine with idle processors
// costs more than a whole local round trip.
#pragma once

#include <poll.h>

#include <chrono>

namespace brenvox {

using SpinClock = std::chrono::steady_clock;

// How long a peer that has just been sent something is looked for without
// sleeping: enough for a short request to be served on the same machine.
constexpr std::chrono::microseconds kReplySpin{100};

// poll(fds, count, timeout_ms), except that until `spin_until` it looks
// without sleeping. Each look enters the kernel, where anything else ready
// to run on this processor may take its turn. Returns what poll returns.
int poll_spinning_first(pollfd* fds, nfds_t count, SpinClock::time_point spin_until, int timeout_ms);

}  // namespace brenvox
