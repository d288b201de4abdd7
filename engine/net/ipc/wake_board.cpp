// Announcing and reading the board's words.
#include "engine/net/ipc/wake_board.h"

#include "engine/net/ipc/message_queue.h"

namespace brenvox::net::ipc {
namespace {

static_assert(kWakeBoardBytes == kQueueSlots * sizeof(std::uint32_t));

constexpr std::uint32_t kNotLooking = 0;

std::uint32_t microseconds(SpinClock::time_point t) {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
}

}  // namespace

std::uint32_t* WakeBoard::word(std::uint32_t slot) const {
  if (!words_ || slot >= static_cast<std::uint32_t>(kQueueSlots)) return nullptr;
  return reinterpret_cast<std::uint32_t*>(words_) + slot;
}

void WakeBoard::announce(std::uint32_t slot, SpinClock::time_point until) {
  std::uint32_t* w = word(slot);
  if (!w) return;
  const std::uint32_t moment = microseconds(until);
  __atomic_store_n(w, moment == kNotLooking ? moment + 1 : moment, __ATOMIC_SEQ_CST);
}

void WakeBoard::withdraw(std::uint32_t slot) {
  if (std::uint32_t* w = word(slot)) __atomic_store_n(w, kNotLooking, __ATOMIC_SEQ_CST);
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
}

bool WakeBoard::looking(std::uint32_t slot) {
  std::uint32_t* w = word(slot);
  if (!w) return false;
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
  std::uint32_t until = __atomic_load_n(w, __ATOMIC_SEQ_CST);
  if (until == kNotLooking) return false;
  // Compared as a difference, which the wrap of the count does not upset.
  if (static_cast<std::int32_t>(until - microseconds(SpinClock::now())) > 0) return true;
  // A moment past is cleared, so that an owner that died looking cannot
  // seem to look again when the count wraps.
  __atomic_compare_exchange_n(w, &until, kNotLooking, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return false;
}

}  // namespace brenvox::net::ipc
