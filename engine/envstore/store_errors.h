// Error words: a code with the context it was raised in.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

// An ErrorWord carries an engine ErrorCode in its low half and a context (a
// second code or a system error number) in its high half.
using ErrorWord = std::int32_t;

constexpr ErrorWord make_error_word(int code, int context) {
  return static_cast<ErrorWord>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(context)) << 16) |
                                static_cast<std::uint16_t>(code));
}
constexpr std::int16_t error_code_of(ErrorWord w) { return static_cast<std::int16_t>(w & 0xFFFF); }
constexpr std::uint16_t error_context_of(ErrorWord w) {
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(w) >> 16);
}

}  // namespace brenvox
