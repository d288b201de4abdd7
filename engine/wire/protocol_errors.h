// The status word in which the engine's net layer and the dataserver pass
// a code with its category or a second code.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox::wire {

// Status word: a code in the low half, a category or second code in the high.
using StatusWord = std::uint32_t;

constexpr StatusWord make_status_word(ErrorCode high, ErrorCode low) {
  return static_cast<StatusWord>(static_cast<std::uint16_t>(high)) << 16 | static_cast<std::uint16_t>(low);
}
constexpr ErrorCode status_code(StatusWord w) { return static_cast<ErrorCode>(w & 0xFFFF); }
constexpr ErrorCode status_high(StatusWord w) { return static_cast<ErrorCode>(w >> 16); }

}  // namespace brenvox::wire
