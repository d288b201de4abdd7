// The 4-byte header in front of every frame of the TCP transport: two bits
// of kind and thirty bits of body length, in network byte order. Both the
// engine's tcp driver and the dataserver read and write frames through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace brenvox::wire {

enum class FrameKind : std::uint8_t { in_band = 0, out_of_band = 1, keep_alive = 2, close_notice = 3 };

constexpr std::size_t kFrameHeaderBytes = 4;
// The one length that no header may carry; encoding an impossible frame
// gives this word, which every reader refuses.
constexpr std::uint32_t kInvalidFrameWord = 0x3FFFFFFF;

struct FrameHeader {
  FrameKind kind;
  std::uint32_t length;  // body bytes after the header
};

// Host-order header word for a frame, or kInvalidFrameWord.
std::uint32_t tcp_header_encode(FrameKind kind, std::uint32_t length);
std::uint32_t tcp_header_encode(unsigned kind, std::uint32_t length);
// The header of a host-order word; nullopt for the invalid word.
std::optional<FrameHeader> tcp_header_decode(std::uint32_t word);

// The same on the 4 bytes of the wire.
void write_frame_header(std::uint8_t* out, FrameKind kind, std::uint32_t length);
std::optional<FrameHeader> read_frame_header(const std::uint8_t* in);

}  // namespace brenvox::wire
