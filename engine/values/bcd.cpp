/*
 * Does signed decimal arithmetic on packed digits held in ten's complement, by two routes. Add,
 * subtract and multiply first turn operands of up to kWideBytes bytes into 128-bit integers,
 * compute there and write the digits back; if the number is too long or the result is refused,
 * they work byte by byte in base 100. Division always works on magnitudes, one digit at a time.
 * These four routines set the last conversion code on every path, zero included, while the
 * conversion, negate, shift and compare helpers leave it alone.
 */
#include "engine/values/bcd.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/values/calc_state.h"

namespace brenvox {

namespace {

// Both directions by table: every arithmetic routine converts each byte.
struct PairTables {
  std::uint8_t value[256];  // of a byte's two digits (nibbles past 9 as the digit rule gives)
  std::uint8_t byte[100];   // of a value 0..99
  constexpr PairTables() : value{}, byte{} {
    for (unsigned b = 0; b < 256; ++b) value[b] = static_cast<std::uint8_t>((b >> 4) * 10u + (b & 15u));
    for (unsigned v = 0; v < 100; ++v) byte[v] = static_cast<std::uint8_t>((v / 10) << 4 | (v % 10));
  }
};
constexpr PairTables kPairs;

inline unsigned pair_value(std::uint8_t byte) { return kPairs.value[byte]; }
// v must be below 100, the size of the table, so callers reduce their sums or add back a borrowed
// 100 first.
inline std::uint8_t pair_byte(unsigned v) { return kPairs.byte[v]; }
// A well-formed number gives 0 or 9 here; another digit after a calculation means the result ran
// into the sign position.
inline unsigned sign_digit(const std::uint8_t* b) { return b[0] >> 4; }

constexpr std::uint64_t kTen18 = 1000000000000000000ull;

// The largest entry, 10^38, is still below 2^127, so it also fits the signed WideDecimal.
struct WidePowers {
  unsigned __int128 p[kWideDigits + 1];
  constexpr WidePowers() : p{} {
    p[0] = 1;
    for (unsigned k = 1; k <= kWideDigits; ++k) p[k] = p[k - 1] * 10;
  }
};
constexpr WidePowers kPowers;

// The two bytes of each value 0..9999, high pair first: four digits per
// division when writing.
struct QuadTable {
  std::uint8_t bytes[10000][2];
  constexpr QuadTable() : bytes{} {
    for (unsigned v = 0; v < 10000; ++v) {
      bytes[v][0] = kPairs.byte[v / 100];
      bytes[v][1] = kPairs.byte[v % 100];
    }
  }
};
constexpr QuadTable kQuads;

// The low 2 * count digits of x into count bytes ending at end.
void put_pairs(std::uint64_t x, std::uint8_t* end, std::size_t count) {
  for (; count >= 2; count -= 2, end -= 2) {
    std::memcpy(end - 2, kQuads.bytes[x % 10000], 2);
    x /= 10000;
  }
  // An odd count leaves one byte: nine bytes are four table steps of two bytes and then this
  // single pair.
  if (count) end[-1] = pair_byte(static_cast<unsigned>(x % 100));
}

constexpr std::uint64_t kTen16 = 10000000000000000ull;

}  // namespace

WideDecimal wide_power_of_ten(unsigned k) { return static_cast<WideDecimal>(kPowers.p[k]); }

WideDecimal bcd_to_wide(std::size_t n, const std::uint8_t* b) {
  // The leading bytes one by one, then eight bytes (16 digits) at a time.
  unsigned __int128 x = 0;
  // Taking the odd bytes first leaves a multiple of eight, so each later read of eight bytes stays
  // inside the buffer. With n = 19, three bytes go singly and two blocks follow.
  const std::size_t lead = n % 8;
  std::uint64_t part = 0;
  for (std::size_t k = 0; k < lead; ++k) part = part * 100 + pair_value(b[k]);
  x = part;
  for (std::size_t i = lead; i < n; i += 8) x = x * kTen16 + bcd_eight_bytes_value(b + i);
  // A negative value is the ten's complement over all 2n digits.
  const auto v = static_cast<WideDecimal>(x);
  // For n = 2 the bytes 99 95 read as 9995, and 9995 - 10000 gives -5.
  return sign_digit(b) == 9 ? v - wide_power_of_ten(static_cast<unsigned>(2 * n)) : v;
}

bool wide_to_bcd(std::size_t n, WideDecimal v, std::uint8_t* b) {
  // 2n - 1 digits after the sign digit: all nines is the largest value.
  const WideDecimal limit = wide_power_of_ten(static_cast<unsigned>(2 * n - 1)) - 1;
  // For n = 1 the limit is 9, so -9 to 9 are written. -10 is refused although the digits 90 can
  // hold it, and the caller's byte loop then produces it. Refusing before the first write keeps
  // the operands intact when b is also one of them.
  if (v > limit || v < -limit) return false;
  const auto magnitude = static_cast<unsigned __int128>(v < 0 ? -v : v);
  // The loop below stops once no value is left, so the bytes above the last part written must
  // already be zero.
  std::memset(b, 0, n);
  // 18 digits per 64-bit part: pair steps without 128-bit division, and
  // none at all below 2^64. The range check above leaves every digit room.
  std::uint8_t* end = b + n;
  std::size_t room = n;
  for (unsigned __int128 rest = magnitude; rest != 0 && room != 0;) {
    const std::size_t count = room < 9 ? room : 9;
    std::uint64_t part;
    if (rest >> 64) {
      const unsigned __int128 quotient = rest / kTen18;
      part = static_cast<std::uint64_t>(rest - quotient * kTen18);
      rest = quotient;
    } else {
      const auto r = static_cast<std::uint64_t>(rest);
      part = r % kTen18;
      rest = r / kTen18;
    }
    put_pairs(part, end, count);
    end -= count;
    room -= count;
  }
  if (v < 0) bcd_negate(n, b, b);
  return true;
}

BcdWork::BcdWork(std::size_t n) : ptr_(local_), heap_(false) {
  if (n > sizeof local_) {
    // When malloc fails the pointer is null, so ok() has to be checked before data() is used; the
    // destructor's free accepts null.
    ptr_ = static_cast<std::uint8_t*>(std::malloc(n));
    heap_ = true;
  }
}

BcdWork::~BcdWork() {
  if (heap_) std::free(ptr_);
}

bool bytes_all_zero(std::size_t n, const std::uint8_t* b) {
  for (std::size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

bool decimal_check_binary(std::size_t n, const std::uint8_t* b) {
  // An empty number is rejected here, before the sign digit is read from the first byte.
  if (n == 0) return false;
  const unsigned s = sign_digit(b);
  if (s != 0 && s != 9) return false;
  for (std::size_t i = 0; i < n; ++i)
    if ((b[i] >> 4) > 9 || (b[i] & 15) > 9) return false;
  return true;
}

void bcd_negate(std::size_t n, std::uint8_t* target, const std::uint8_t* source) {
  unsigned borrow = 0;
  for (std::size_t i = n; i-- > 0;) {
    const unsigned v = pair_value(source[i]);
    // Trailing zero bytes stay 00, the first nonzero pair from the right becomes 100 - v, and
    // those above it 99 - v: 01 50 turns into 98 50. Starting from 200 keeps the unsigned
    // difference from wrapping even for a pair that reads 165. Each byte is read before it is
    // written, so target may equal source.
    const unsigned r = (200 - v - borrow) % 100;
    if (v != 0) borrow = 1;
    target[i] = pair_byte(r);
  }
}

void bcd_add(std::size_t n, std::uint8_t* result, const std::uint8_t* a, const std::uint8_t* b) {
  if (n <= kWideBytes && wide_to_bcd(n, bcd_to_wide(n, a) + bcd_to_wide(n, b), result)) {
    set_last_conversion_code(0);
    return;
  }
  // The signs are taken before the loop, because result may be the same buffer as a or b.
  const unsigned sa = sign_digit(a), sb = sign_digit(b);
  unsigned carry = 0;
  for (std::size_t i = n; i-- > 0;) {
    const unsigned sum = pair_value(a[i]) + pair_value(b[i]) + carry;
    carry = sum >= 100;
    result[i] = pair_byte(sum % 100);
  }
  // Only operands of equal sign can overflow: 09 + 01 gives 10, whose sign digit 1 differs from 0.
  // The wrapped digits stay in result along with the error code.
  set_last_conversion_code(sa == sb && sign_digit(result) != sa ? err::kSizeOverflowInCalculation
                                                                : 0);
}

void bcd_subtract(std::size_t n, std::uint8_t* result, const std::uint8_t* a,
                  const std::uint8_t* b) {
  if (n <= kWideBytes && wide_to_bcd(n, bcd_to_wide(n, a) - bcd_to_wide(n, b), result)) {
    set_last_conversion_code(0);
    return;
  }
  const unsigned sa = sign_digit(a), sb = sign_digit(b);
  unsigned borrow = 0;
  for (std::size_t i = n; i-- > 0;) {
    const int d = static_cast<int>(pair_value(a[i])) - static_cast<int>(pair_value(b[i])) -
                  static_cast<int>(borrow);
    borrow = d < 0;
    result[i] = pair_byte(static_cast<unsigned>(d < 0 ? d + 100 : d));
  }
  // Here only operands of different sign can overflow, as the difference then grows in magnitude.
  set_last_conversion_code(sa != sb && sign_digit(result) != sa ? err::kSizeOverflowInCalculation
                                                                : 0);
}

void bcd_multiply(std::size_t n, std::uint8_t* result, const std::uint8_t* a,
                  const std::uint8_t* b) {
  const std::size_t half = n / 2;
  // Operands of up to 18 digits each: their product fits 128 bits.
  if (n <= kWideBytes && half > 0 &&
      wide_to_bcd(n, bcd_to_wide(half, a) * bcd_to_wide(half, b), result)) {
    set_last_conversion_code(0);
    return;
  }
  const bool negative = (sign_digit(a) == 9) != (sign_digit(b) == 9);
  BcdWork wa(half), wb(half);
  if (!wa.ok() || !wb.ok()) {
    set_last_conversion_code(err::kSizeOverflowInCalculation);
    return;
  }
  // The product is built from magnitudes held in copies, so clearing result cannot destroy an
  // operand. The most negative value, such as 90, becomes 10 and is read as unsigned digits.
  if (sign_digit(a) == 9) bcd_negate(half, wa.data(), a); else std::memcpy(wa.data(), a, half);
  if (sign_digit(b) == 9) bcd_negate(half, wb.data(), b); else std::memcpy(wb.data(), b, half);
  std::memset(result, 0, n);
  bool overflow = false;
  for (std::size_t ia = 0; ia < half; ++ia) {
    const unsigned va = pair_value(wa.data()[half - 1 - ia]);
    if (va == 0) continue;
    unsigned carry = 0;
    std::size_t jb = 0;
    for (; jb < half; ++jb) {
      const std::size_t pos = n - 1 - ia - jb;
      // At most 99 + 99 * 99 + 99 = 9999, so the carry never exceeds 99 and the next step keeps
      // the same bound.
      const unsigned t = pair_value(result[pos]) + va * pair_value(wb.data()[half - 1 - jb]) + carry;
      result[pos] = pair_byte(t % 100);
      carry = t / 100;
    }
    for (std::size_t k = ia + jb; carry != 0; ++k) {
      if (k >= n) {
        overflow = true;
        break;
      }
      const std::size_t pos = n - 1 - k;
      const unsigned t = pair_value(result[pos]) + carry;
      result[pos] = pair_byte(t % 100);
      carry = t / 100;
    }
  }
  // The magnitude must leave the sign digit 0, or it would read as something other than a positive
  // number.
  if (overflow || sign_digit(result) != 0) {
    set_last_conversion_code(err::kSizeOverflowInCalculation);
    return;
  }
  if (negative) bcd_negate(n, result, result);
  set_last_conversion_code(0);
}

void bcd_add_unit(std::size_t n, std::uint8_t* b) {
  // Trailing nines turn to 0 until another digit takes the carry: 01 99 becomes 02 00. All nines,
  // which is -1, becomes 0.
  for (std::size_t i = 2 * n; i-- > 0;) {
    const unsigned d = bcd_digit(b, i);
    bcd_set_digit(b, i, d == 9 ? 0 : d + 1);
    if (d != 9) return;
  }
}

unsigned bcd_shift_left(std::size_t n, std::uint8_t* b) {
  if (n == 0) return 0;
  const unsigned out = b[0] >> 4;
  // Going upward reads each following byte before it changes: 12 34 becomes 23 40 and 1 is
  // returned.
  for (std::size_t i = 0; i + 1 < n; ++i) b[i] = static_cast<std::uint8_t>(b[i] << 4 | b[i + 1] >> 4);
  b[n - 1] = static_cast<std::uint8_t>(b[n - 1] << 4);
  return out;
}

unsigned bcd_shift_right(std::size_t n, std::uint8_t* b) {
  if (n == 0) return 0;
  const unsigned out = b[n - 1] & 15;
  // Going downward for the same reason: 12 34 becomes 01 23 and 4 is returned. The first digit is
  // filled with 0, so a negative number loses its sign digit.
  for (std::size_t i = n - 1; i > 0; --i) b[i] = static_cast<std::uint8_t>(b[i] >> 4 | b[i - 1] << 4);
  b[0] = static_cast<std::uint8_t>(b[0] >> 4);
  return out;
}

namespace {

// Unsigned decimal digit strings (one digit per byte, most significant
// first) for the long division.
bool digits_less(const std::uint8_t* a, const std::uint8_t* b, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i)
    if (a[i] != b[i]) return a[i] < b[i];
  return false;
}

// Needs a >= b, since a borrow left after the first digit is dropped; the division compares before
// each call.
void digits_subtract(std::uint8_t* a, const std::uint8_t* b, std::size_t len) {
  int borrow = 0;
  for (std::size_t i = len; i-- > 0;) {
    int d = a[i] - b[i] - borrow;
    borrow = d < 0;
    a[i] = static_cast<std::uint8_t>(d < 0 ? d + 10 : d);
  }
}

}  // namespace

void bcd_divide(std::size_t n, unsigned result_scale, std::uint8_t* result, unsigned scale_a,
                const std::uint8_t* a, unsigned scale_b, const std::uint8_t* b) {
  if (bytes_all_zero(n, b)) {
    set_last_conversion_code(err::kDivideByZero);
    return;
  }
  if (bytes_all_zero(n, a)) {
    std::memset(result, 0, n);
    set_last_conversion_code(0);
    return;
  }
  const bool negative = (sign_digit(a) == 9) != (sign_digit(b) == 9);
  // Magnitudes as digit strings; the most negative value's magnitude takes
  // all 2n digits. The remainder needs one digit more than the divisor.
  const std::size_t len = 2 * n + 1;
  BcdWork mag(n), num(len), den(len), rem(len), quo(2 * n);
  if (!mag.ok() || !num.ok() || !den.ok() || !rem.ok() || !quo.ok()) {
    set_last_conversion_code(err::kSizeOverflowInCalculation);
    return;
  }
  auto load = [&](const std::uint8_t* src, std::uint8_t* digits) {
    if (sign_digit(src) == 9) bcd_negate(n, mag.data(), src); else std::memcpy(mag.data(), src, n);
    digits[0] = 0;
    for (std::size_t i = 0; i < 2 * n; ++i) digits[1 + i] = static_cast<std::uint8_t>(bcd_digit(mag.data(), i));
  };
  load(a, num.data());
  load(b, den.data());
  // quotient = floor(A * 10^p / B), A and B the integer images.
  const long p = static_cast<long>(scale_b) - static_cast<long>(scale_a) + static_cast<long>(result_scale);
  const long numerator_digits = static_cast<long>(len) + p;  // digits of A * 10^p
  std::memset(rem.data(), 0, len);
  std::memset(quo.data(), 0, 2 * n);
  std::size_t quotient_digits = 0;
  bool overflow = false;
  for (long i = 0; i < numerator_digits; ++i) {
    const std::uint8_t next = i < static_cast<long>(len) ? num.data()[i] : 0;
    // The remainder is below the divisor, whose first digit is 0, so the digit shifted out is 0
    // and the loop below subtracts at most nine times.
    std::memmove(rem.data(), rem.data() + 1, len - 1);
    rem.data()[len - 1] = next;
    unsigned count = 0;
    while (!digits_less(rem.data(), den.data(), len)) {
      digits_subtract(rem.data(), den.data(), len);
      ++count;
    }
    // Leading zeros are not counted, so only significant digits use up the 2n - 1 places beside
    // the sign digit.
    if (quotient_digits == 0 && count == 0) continue;
    if (quotient_digits == 2 * n - 1) {
      overflow = true;
      break;
    }
    std::memmove(quo.data(), quo.data() + 1, 2 * n - 1);
    quo.data()[2 * n - 1] = static_cast<std::uint8_t>(count);
    ++quotient_digits;
  }
  // The quotient was kept apart until now, so result is still unchanged when this error is raised.
  if (overflow) {
    set_last_conversion_code(err::kSizeOverflowInCalculation);
    return;
  }
  std::memset(result, 0, n);
  for (std::size_t i = 0; i < 2 * n; ++i) bcd_set_digit(result, i, quo.data()[i]);
  if (negative) bcd_negate(n, result, result);
  set_last_conversion_code(0);
}

int bcd_compare(std::size_t n, const std::uint8_t* a, const std::uint8_t* b) {
  unsigned borrow = 0;
  bool zero = true;
  // Subtracts without storing anything, keeping only the final borrow and whether every difference
  // was zero.
  for (std::size_t i = n; i-- > 0;) {
    const int d = static_cast<int>(pair_value(a[i])) - static_cast<int>(pair_value(b[i])) -
                  static_cast<int>(borrow);
    borrow = d < 0;
    if (d != 0) zero = false;
  }
  if (zero) return 0;
  const bool same_sign = sign_digit(a) == sign_digit(b);
  // Within one sign, complement digits sort like their values: -5 is 95 and -3 is 97, so the
  // borrow marks -5 as smaller. Across signs the digits would mislead, so the sign decides.
  if (same_sign) return borrow ? -1 : 1;
  return sign_digit(a) == 9 ? -1 : 1;
}

}  // namespace brenvox
