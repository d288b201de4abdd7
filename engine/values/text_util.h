// Fixed-width text helpers: CHAR fields hold trailing zero bytes that read as
// blanks, and VARCHAR values store their trailing blanks as zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

// Trailing zero bytes become blanks, from the end back to the first non-zero.
void text_pad_blanks(std::size_t length, std::uint8_t* buffer);
// Trailing blanks and zero bytes become zero bytes; returns the index of the
// last byte kept (-1 when none).
std::ptrdiff_t text_trim_blanks(std::size_t length, std::uint8_t* buffer);

}  // namespace brenvox
