// Fixed-offset numbers in byte buffers that cross a process: each read and
// write names its byte order, so no layout ever depends on the host's.
// Callers check the buffer's length before they touch an offset.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace brenvox::wire {

enum class ByteOrder : std::uint8_t { little, big };

constexpr ByteOrder host_order() {
  return std::endian::native == std::endian::little ? ByteOrder::little : ByteOrder::big;
}

inline std::uint16_t load_u16(const std::uint8_t* p, ByteOrder order) {
  return order == ByteOrder::big ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                                 : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}
inline std::uint32_t load_u32(const std::uint8_t* p, ByteOrder order) {
  return order == ByteOrder::big
             ? std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3]
             : std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}
inline void store_u16(std::uint8_t* p, std::uint16_t v, ByteOrder order) {
  const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8), lo = static_cast<std::uint8_t>(v);
  p[0] = order == ByteOrder::big ? hi : lo;
  p[1] = order == ByteOrder::big ? lo : hi;
}
inline void store_u32(std::uint8_t* p, std::uint32_t v, ByteOrder order) {
  for (int i = 0; i < 4; ++i) {
    const int shift = order == ByteOrder::big ? 24 - 8 * i : 8 * i;
    p[i] = static_cast<std::uint8_t>(v >> shift);
  }
}

// Copies a text into a fixed field of size bytes, cut to size - 1 and
// NUL-padded; reads one back, stopping at the first NUL or the field's end.
void store_text_field(std::uint8_t* field, std::size_t size, const char* text);
std::size_t text_field_length(const std::uint8_t* field, std::size_t size);

}  // namespace brenvox::wire
