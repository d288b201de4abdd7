// Out-of-band message layout.
#include "engine/wire/oob_message.h"

#include <cstring>

#include "engine/wire/byte_fields.h"

namespace brenvox::wire {

// Writes and reads the fixed 16-byte head of an out-of-band message, with kind and code big-endian
// on any host; a shorter buffer is left untouched and answered with 0, or with nullopt on reading.
std::size_t write_oob_message(std::span<std::uint8_t> buffer, OobKind kind, std::uint32_t code) {
  if (buffer.size() < kOobPayloadOffset) return 0;
  std::memset(buffer.data(), 0, kOobPayloadOffset);
  store_u32(buffer.data() + kOobKindOffset, static_cast<std::uint32_t>(kind), ByteOrder::big);
  store_u32(buffer.data() + kOobCodeOffset, code, ByteOrder::big);
  return kOobPayloadOffset;
}

std::optional<OobMessage> read_oob_message(std::span<const std::uint8_t> buffer) {
  if (buffer.size() < kOobPayloadOffset) return std::nullopt;
  // The payload is a view into the caller's buffer, valid only as long as that buffer, and empty
  // when just the head arrived.
  return OobMessage{load_u32(buffer.data() + kOobKindOffset, ByteOrder::big),
                    load_u32(buffer.data() + kOobCodeOffset, ByteOrder::big), buffer.subspan(kOobPayloadOffset)};
}

}  // namespace brenvox::wire
