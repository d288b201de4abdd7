// The 64-byte long-value descriptor that a LONGBIN or LONGCHAR value holds
// as its data: most significant byte first, as the dataserver sends it.
// Offset 0: the number of bytes that follow (62); offset 2: flags; offset 4:
// the value's length in bytes; offset 24: the handle of the local large
// object when the local flag is set. The other bytes identify a value held
// by the dataserver; the remote transfer owns their meaning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace brenvox {

constexpr std::size_t kLongDescriptorBytes = 64;
constexpr std::uint16_t kLongDescriptorFollowing = kLongDescriptorBytes - 2;

// Flag bits of the descriptor.
constexpr std::uint16_t kLongLocal = 1;  // the bytes are in a local large object

constexpr std::size_t kLongFlagsOffset = 2;
constexpr std::size_t kLongLengthOffset = 4;
constexpr std::size_t kLongHandleOffset = 24;

inline std::uint16_t long_be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}
inline std::uint32_t long_be32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}
inline void long_put_be16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
inline void long_put_be32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A zeroed descriptor whose first word is 62.
inline void long_descriptor_init(std::uint8_t* d) {
  std::memset(d, 0, kLongDescriptorBytes);
  long_put_be16(d, kLongDescriptorFollowing);
}

inline std::uint16_t long_descriptor_flags(const std::uint8_t* d) { return long_be16(d + kLongFlagsOffset); }
inline void set_long_descriptor_flags(std::uint8_t* d, std::uint16_t flags) {
  long_put_be16(d + kLongFlagsOffset, flags);
}
inline bool long_descriptor_is_local(const std::uint8_t* d) {
  return (long_descriptor_flags(d) & kLongLocal) != 0;
}

inline std::uint32_t long_descriptor_length(const std::uint8_t* d) { return long_be32(d + kLongLengthOffset); }
inline void set_long_descriptor_length(std::uint8_t* d, std::uint32_t length) {
  long_put_be32(d + kLongLengthOffset, length);
}

inline std::uint32_t long_descriptor_handle(const std::uint8_t* d) { return long_be32(d + kLongHandleOffset); }
inline void set_long_descriptor_handle(std::uint8_t* d, std::uint32_t handle) {
  long_put_be32(d + kLongHandleOffset, handle);
}

// Marks a descriptor as a local large object of that length.
inline void long_descriptor_set_local(std::uint8_t* d, std::uint32_t handle, std::uint32_t length) {
  long_descriptor_init(d);
  set_long_descriptor_flags(d, kLongLocal);
  set_long_descriptor_length(d, length);
  set_long_descriptor_handle(d, handle);
}

}  // namespace brenvox
