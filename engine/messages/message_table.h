// The engine's message texts, one per ErrorCode, in the order in which they
// are written into the local environment store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace brenvox {

struct MessageText {
  std::int16_t code;
  const char* text;
};

// The store item that records which table version is installed, and this
// library's version.
constexpr std::int16_t kMessageVersionItem = 157;
constexpr long kMessageTableVersion = 3523;
// The first run of texts is written apart from the rest (see register_messages).
constexpr std::size_t kMessageFirstRun = 3;

std::span<const MessageText> message_table();

}  // namespace brenvox
