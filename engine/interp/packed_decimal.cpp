/*
 * Changes a packed decimal's sign form in place by shifting its digits one nibble, complementing
 * negatives while the leading sign digit is present.
 */
#include "engine/interp/packed_decimal.h"

namespace brenvox {

namespace {

unsigned nibble(const std::uint8_t* b, std::size_t i) { return i % 2 ? b[i / 2] & 0xF : b[i / 2] >> 4; }
void set_nibble(std::uint8_t* b, std::size_t i, unsigned v) {
  b[i / 2] = i % 2 ? static_cast<std::uint8_t>((b[i / 2] & 0xF0) | v)
                   : static_cast<std::uint8_t>((b[i / 2] & 0x0F) | (v << 4));
}

// Ten's complement over all 2n digits.
void negate(std::uint8_t* b, std::size_t n) {
  // The last carry is dropped, so zero stays zero.
  unsigned carry = 1;
  for (std::size_t i = 2 * n; i-- > 0;) {
    unsigned d = 9 - nibble(b, i) + carry;
    carry = d / 10;
    set_nibble(b, i, d % 10);
  }
}

}  // namespace

void to_trailing_sign(std::uint8_t* b, std::size_t n) {
  const bool negative = nibble(b, 0) == 9;
  // With n = 2, -123 is 98 77, becomes 01 23 here and ends as 12 3D.
  if (negative) negate(b, n);
  for (std::size_t i = 0; i + 1 < 2 * n; ++i) set_nibble(b, i, nibble(b, i + 1));
  set_nibble(b, 2 * n - 1, negative ? 13 : 12);
}

bool from_trailing_sign(std::uint8_t* b, std::size_t n) {
  const unsigned sign = nibble(b, 2 * n - 1);
  // Goes from the end so each nibble is read before it is overwritten; a false return leaves the
  // bytes shifted.
  for (std::size_t i = 2 * n - 1; i > 0; --i) set_nibble(b, i, nibble(b, i - 1));
  set_nibble(b, 0, 0);
  for (std::size_t i = 0; i < 2 * n; ++i)
    if (nibble(b, i) > 9) return false;
  // Sign 11 is also read as negative.
  if (sign == 13 || sign == 11) negate(b, n);
  const unsigned first = nibble(b, 0);
  return first == 0 || first == 9;
}

}  // namespace brenvox
