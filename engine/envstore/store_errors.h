// Error words and the store's own error codes.
#pragma once

#include <cstdint>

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

namespace env_error {
constexpr int kCreated = 12105;            // env_open made a new store
constexpr int kNoMemory = -12860;
constexpr int kItemNotFound = -12900;
constexpr int kAlreadyOpen = -12859;
constexpr int kNotOpen = -12858;
constexpr int kNoMoreSlots = -12857;
constexpr int kCannotCreate = -12795;
constexpr int kCannotOpen = -12794;
constexpr int kCannotRead = -12793;
constexpr int kCannotLock = -12787;
constexpr int kCorrupted = -12673;
constexpr int kCannotWrite = -12672;
constexpr int kSeekFailed = -12671;
constexpr int kUnrecognizable = -12670;
constexpr int kNoPath = -12560;
}  // namespace env_error

}  // namespace brenvox
