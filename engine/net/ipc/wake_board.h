// Which processes are looking at their queue slot without sleeping: a small
// shared object beside the segment, one word per queue slot, holding the
// moment until which the slot's owner looks (microseconds of the system's
// steady clock, modulo 2^32; 0 when it does not). A poster that finds its
// peer looking leaves the wake-up out, which saves both sides a system call
// per message. Either the poster reads the announcement or the owner, once
// withdrawn, sees the message: both fence between their write and their
// read. An owner that died looking is woken again once its moment is past,
// which tells the poster it ended. Programs that do not know the board never
// announce, so they are always woken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/spinning_poll.h"

namespace brenvox::net::ipc {

constexpr std::size_t kWakeBoardBytes = 4096;

class WakeBoard {
 public:
  // `words`: the mapped board, or null when the segment has none.
  void attach(std::uint8_t* words) { words_ = words; }
  void announce(std::uint32_t slot, SpinClock::time_point until);
  // Ordered before any read of the queue that follows.
  void withdraw(std::uint32_t slot);
  // Whether the slot's owner is looking; ordered after the message just
  // posted.
  bool looking(std::uint32_t slot);

 private:
  std::uint32_t* word(std::uint32_t slot) const;
  std::uint8_t* words_ = nullptr;
};

}  // namespace brenvox::net::ipc
