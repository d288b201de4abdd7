// Layout rules shared by the packed formats: every record of a packed
// buffer starts at a multiple of 8, and a 32-bit "pointer" in a packed
// record is the buffer's base address plus the pointee's offset.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox::wire {

constexpr std::size_t kPackAlignment = 8;

constexpr std::size_t align8(std::size_t n) { return (n + kPackAlignment - 1) & ~(kPackAlignment - 1); }

}  // namespace brenvox::wire
