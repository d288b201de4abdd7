// Frame header words of the TCP transport.
#include "engine/wire/frame_header.h"

#include "engine/wire/byte_fields.h"

namespace brenvox::wire {

// Packs a frame's kind into the top two bits of a word and its length into the lower thirty, and
// unpacks it again; kind 2 with length 5 gives 0x80000005.
std::uint32_t tcp_header_encode(unsigned kind, std::uint32_t length) {
  if (kind > 3 || length >= kInvalidFrameWord) return kInvalidFrameWord;
  return length | static_cast<std::uint32_t>(kind) << 30;
}

std::uint32_t tcp_header_encode(FrameKind kind, std::uint32_t length) {
  return tcp_header_encode(static_cast<unsigned>(kind), length);
}

std::optional<FrameHeader> tcp_header_decode(std::uint32_t word) {
  const std::uint32_t length = word & kInvalidFrameWord;
  // Refused whatever the kind bits say. The shift below leaves 0 to 3, so each remaining word
  // names a declared kind.
  if (length == kInvalidFrameWord) return std::nullopt;
  return FrameHeader{static_cast<FrameKind>(word >> 30), length};
}

void write_frame_header(std::uint8_t* out, FrameKind kind, std::uint32_t length) {
  store_u32(out, tcp_header_encode(kind, length), ByteOrder::big);
}

std::optional<FrameHeader> read_frame_header(const std::uint8_t* in) {
  return tcp_header_decode(load_u32(in, ByteOrder::big));
}

}  // namespace brenvox::wire
