// The system tick count: milliseconds of a monotonic clock, 32 bits wide.
#pragma once

#include <cstdint>

namespace brenvox::os {

std::uint32_t tick_count();

}  // namespace brenvox::os
