// Out-of-band messages between an engine connection and its dataserver, and
// the dataserver's first message of a connection, which has the same layout.
// Offsets count from the start of a buffer that begins with the 8-byte
// transport area; numbers are big-endian.
//
//   0  8   transport area (never sent)
//   8  4   kind (OobKind)
//  12  4   code: terminate's reason (0 means connection lost), break 0
//  16  ..  payload: text (NUL-terminated) or callback data (length byte, bytes)
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/wire/message_header.h"

namespace brenvox::wire {

constexpr std::size_t kOobBufferBytes = 272;
constexpr std::size_t kOobKindOffset = 8;
constexpr std::size_t kOobCodeOffset = 12;
constexpr std::size_t kOobPayloadOffset = 16;
constexpr std::size_t kOobPayloadBytes = kOobBufferBytes - kOobPayloadOffset;
constexpr std::size_t kBreakMessageBytes = 16;

enum class OobKind : std::uint32_t { terminate = 1, text = 2, break_request = 3, callback_data = 4 };

struct OobMessage {
  std::uint32_t kind = 0;  // an OobKind, or whatever a peer sent
  std::uint32_t code = 0;
  std::span<const std::uint8_t> payload;
};

// Writes a message without payload (terminate, break, a first message) into
// a buffer of at least kOobPayloadOffset bytes; answers the bytes used.
std::size_t write_oob_message(std::span<std::uint8_t> buffer, OobKind kind, std::uint32_t code);
// Reads a message from a buffer that holds length bytes (transport area
// included); nullopt when it is too short to hold kind and code.
std::optional<OobMessage> read_oob_message(std::span<const std::uint8_t> buffer);

}  // namespace brenvox::wire
