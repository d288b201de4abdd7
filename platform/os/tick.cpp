/*
 * Gives the monotonic clock in milliseconds, cut to 32 bits, so it wraps to 0 after about 49.7
 * days.
 */
#include "platform/os/tick.h"

#include <ctime>

namespace brenvox::os {

std::uint32_t tick_count() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                                    static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace brenvox::os
