// Packed decimal digits: n bytes hold 2n digits, most significant first; the
// first digit is the sign digit (0 positive, 9 negative) and a negative value
// is the ten's complement of its magnitude over all 2n digits. Errors go to
// the last conversion code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

void bcd_add(std::size_t n, std::uint8_t* result, const std::uint8_t* a, const std::uint8_t* b);
void bcd_subtract(std::size_t n, std::uint8_t* result, const std::uint8_t* a, const std::uint8_t* b);
// a and b have n / 2 bytes each; the result n bytes.
void bcd_multiply(std::size_t n, std::uint8_t* result, const std::uint8_t* a, const std::uint8_t* b);
// All three have n bytes; the quotient is truncated toward zero at result_scale.
void bcd_divide(std::size_t n, unsigned result_scale, std::uint8_t* result, unsigned scale_a,
                const std::uint8_t* a, unsigned scale_b, const std::uint8_t* b);
void bcd_negate(std::size_t n, std::uint8_t* target, const std::uint8_t* source);
// Adds one unit of the last digit; a carry out of the first digit is lost.
void bcd_add_unit(std::size_t n, std::uint8_t* buffer);
int bcd_compare(std::size_t n, const std::uint8_t* a, const std::uint8_t* b);
// Returns the digit shifted out.
unsigned bcd_shift_left(std::size_t n, std::uint8_t* buffer);
unsigned bcd_shift_right(std::size_t n, std::uint8_t* buffer);

// Packed digits of up to kWideBytes bytes as a 128-bit integer, exact since
// 38 digits fit: the fast path of the arithmetic and of rescaling, which
// keeps the digit routines for what does not fit well inside.
using WideDecimal = __int128;
constexpr std::size_t kWideBytes = 19;
constexpr unsigned kWideDigits = 38;
// The value of n bytes (n <= kWideBytes).
WideDecimal bcd_to_wide(std::size_t n, const std::uint8_t* buffer);
// Writes v over n bytes (n <= kWideBytes) when its magnitude is below
// 10^(2n-1) - 1, so that the range's edges stay with the digit routines;
// false, nothing written, otherwise.
bool wide_to_bcd(std::size_t n, WideDecimal v, std::uint8_t* buffer);
// 10^k for k <= kWideDigits.
WideDecimal wide_power_of_ten(unsigned k);

// The value of eight bytes read as pairs, 100 per byte and each byte ten
// times its high nibble plus its low one (nibbles past 9 included): the
// pairs of all eight at once, then pairs of those, in 64-bit lanes that
// cannot overflow (a byte reads at most 165).
inline std::uint64_t bcd_eight_bytes_value(const std::uint8_t* b) {
  std::uint64_t x;
  __builtin_memcpy(&x, b, 8);
  x = __builtin_bswap64(x);  // the first byte most significant
  constexpr std::uint64_t kLow4 = 0x0F0F0F0F0F0F0F0Full;
  x = (x >> 4 & kLow4) * 10 + (x & kLow4);
  x = (x >> 8 & 0x00FF00FF00FF00FFull) * 100 + (x & 0x00FF00FF00FF00FFull);
  x = (x >> 16 & 0x0000FFFF0000FFFFull) * 10000 + (x & 0x0000FFFF0000FFFFull);
  return (x >> 32) * 100000000ull + (x & 0xFFFFFFFFull);
}

bool bytes_all_zero(std::size_t n, const std::uint8_t* buffer);
// Sign digit 0 or 9 and every nibble 0..9.
bool decimal_check_binary(std::size_t n, const std::uint8_t* buffer);
inline bool bcd_is_negative(const std::uint8_t* buffer) { return (buffer[0] >> 4) == 9; }

inline unsigned bcd_digit(const std::uint8_t* b, std::size_t i) {
  return (i & 1) ? (b[i / 2] & 15u) : (b[i / 2] >> 4);
}
inline void bcd_set_digit(std::uint8_t* b, std::size_t i, unsigned d) {
  if (i & 1)
    b[i / 2] = static_cast<std::uint8_t>((b[i / 2] & 0xF0) | d);
  else
    b[i / 2] = static_cast<std::uint8_t>((b[i / 2] & 0x0F) | (d << 4));
}

// Work buffer: small numbers on the stack, larger ones from the heap.
class BcdWork {
 public:
  explicit BcdWork(std::size_t n);
  ~BcdWork();
  BcdWork(const BcdWork&) = delete;
  BcdWork& operator=(const BcdWork&) = delete;
  std::uint8_t* data() { return ptr_; }
  bool ok() const { return ptr_ != nullptr; }

 private:
  std::uint8_t local_[256];
  std::uint8_t* ptr_;
  bool heap_;
};

}  // namespace brenvox
