// Scaled decimals: DECIMAL and MONEY values of at most 18 digits as 64-bit
// integers counting units of their scale, the fast form of their
// arithmetic. A product needs no wider integer: both factors and the result
// have at most 18 digits, so an overflow check on 64 bits decides. The type
// rules are the general path's (decimal_result_type), worked out from the
// operand types alone, so a caller may settle them once for many values;
// whatever leaves 18 digits or its type's digits (an overflow, a rounding
// edge) is refused, and the caller takes the general path, which gives the
// errors. The value layer's operators (litcalc.cpp) and the interpreter's
// typed steps compute through here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/values/bcd.h"
#include "engine/values/calculation.h"
#include "engine/values/number_ops.h"
#include "engine/wire/type_word.h"

namespace brenvox {

constexpr unsigned kScaledDigits = 18;
constexpr std::int64_t kScaledLimit = 999'999'999'999'999'999;
constexpr std::int64_t kScaledTen16 = 10'000'000'000'000'000;

// 10^k for k <= kScaledDigits.
extern const std::int64_t kScaledPowers[kScaledDigits + 1];

// The largest magnitude n bytes hold in the scaled form: 2n - 1 digits,
// at most 18. The most negative value of n bytes, whose complement fills
// the sign digit alone, stays with the digit routines.
inline std::int64_t scaled_limit(std::size_t n) {
  return 2 * n - 1 >= kScaledDigits ? kScaledLimit : kScaledPowers[2 * n - 1] - 1;
}

// A DECIMAL or MONEY type whose values the scaled form may take: a
// declared scale of at most 18 digits.
inline bool scaled_decimal_type(TypeWord t) {
  const unsigned s = type_storage(t);
  return (s == SC_DECIMAL || s == SC_MONEY) && type_scale(t) <= kScaledDigits && type_length(t) != 0;
}

namespace scaled_detail {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "sixteen_digits builds the bytes in a register");

// Nonzero when a nibble of x is past 9.
inline std::uint64_t bad_nibbles(std::uint64_t x) {
  return (x >> 3) & ((x >> 2) | (x >> 1)) & 0x1111111111111111ull;
}

// The packed byte of a value below 100.
inline std::uint64_t pair_byte(std::uint64_t v) { return v + 6 * ((v * 103) >> 10); }

// The 16 digits of x < 10^16 as eight packed bytes, the first byte most
// significant in memory: four independent chains of two pairs each.
inline std::uint64_t sixteen_digits(std::uint64_t x) {
  const std::uint64_t hi = x / 100000000, lo = x % 100000000;
  const std::uint64_t groups[4] = {hi / 10000, hi % 10000, lo / 10000, lo % 10000};
  std::uint64_t out = 0;
  for (unsigned k = 0; k < 4; ++k) {
    const std::uint64_t g = groups[k];
    const std::uint64_t h = (g * 5243) >> 19;  // g / 100 for g < 10^4
    out |= (pair_byte(h) | pair_byte(g - 100 * h) << 8) << (16 * k);
  }
  return out;
}

// v (at most 18 digits) modulo 10^20, the ten's complement of a negative
// value over 20 digits: its first four digits and its last sixteen.
[[gnu::always_inline]] inline void split_twenty_digits(std::int64_t v, std::uint64_t* top, std::uint64_t* low) {
  if (v >= 0) {
    *top = static_cast<std::uint64_t>(v) / kScaledTen16;
    *low = static_cast<std::uint64_t>(v) % kScaledTen16;
    return;
  }
  const auto m = static_cast<std::uint64_t>(-v);
  const std::uint64_t m_low = m % kScaledTen16;
  *low = m_low ? kScaledTen16 - m_low : 0;
  *top = 10000 - m / kScaledTen16 - (m_low != 0);
}

// v / 10^k toward zero for k >= 1: a constant divisor per case, which
// compiles to a multiplication where a divisor read from a table takes a
// division instruction many times as slow.
[[gnu::always_inline]] inline std::int64_t divide_by_power(std::int64_t v, unsigned k) {
  switch (k) {
#define BRENVOX_SCALED_DIVIDE(n, p) \
  case n: return v / p;
    BRENVOX_SCALED_DIVIDE(1, 10) BRENVOX_SCALED_DIVIDE(2, 100) BRENVOX_SCALED_DIVIDE(3, 1'000)
    BRENVOX_SCALED_DIVIDE(4, 10'000) BRENVOX_SCALED_DIVIDE(5, 100'000) BRENVOX_SCALED_DIVIDE(6, 1'000'000)
    BRENVOX_SCALED_DIVIDE(7, 10'000'000) BRENVOX_SCALED_DIVIDE(8, 100'000'000)
    BRENVOX_SCALED_DIVIDE(9, 1'000'000'000) BRENVOX_SCALED_DIVIDE(10, 10'000'000'000)
    BRENVOX_SCALED_DIVIDE(11, 100'000'000'000) BRENVOX_SCALED_DIVIDE(12, 1'000'000'000'000)
    BRENVOX_SCALED_DIVIDE(13, 10'000'000'000'000) BRENVOX_SCALED_DIVIDE(14, 100'000'000'000'000)
    BRENVOX_SCALED_DIVIDE(15, 1'000'000'000'000'000) BRENVOX_SCALED_DIVIDE(16, 10'000'000'000'000'000)
    BRENVOX_SCALED_DIVIDE(17, 100'000'000'000'000'000) BRENVOX_SCALED_DIVIDE(18, 1'000'000'000'000'000'000)
#undef BRENVOX_SCALED_DIVIDE
    default: return 0;  // past 18 digits nothing is left
  }
}

}  // namespace scaled_detail

// The value of n packed bytes (bcd.h) in the scaled form; false, *value
// unchanged, when a digit is not 0..9, the sign digit not 0 or 9, or the
// magnitude past scaled_limit(n).
[[gnu::always_inline]] inline bool scaled_read(std::size_t n, const std::uint8_t* b, std::int64_t* value) {
  using scaled_detail::bad_nibbles;
  const unsigned sign = b[0] >> 4;
  if (sign != 0 && sign != 9) return false;
  const std::uint8_t fill = sign ? 0x99 : 0x00;
  // The digits past the last 20 can only repeat the sign digit.
  std::size_t k = 0;
  for (; k + 10 < n; ++k)
    if (b[k] != fill) return false;
  // The last (up to) 20 digits: top holds those before the last 16.
  std::uint64_t top = 0, low = 0;
  std::uint64_t check = 0, bad = 0;
  if (n - k > 8) {
    for (; k + 8 < n; ++k) {
      top = top * 100 + (b[k] >> 4) * 10u + (b[k] & 15u);
      check = check << 8 | b[k];
    }
    std::uint64_t word;
    __builtin_memcpy(&word, b + k, 8);
    bad = bad_nibbles(word);
    low = bcd_eight_bytes_value(b + k);
  } else {
    for (; k < n; ++k) {
      low = low * 100 + (b[k] >> 4) * 10u + (b[k] & 15u);
      check = check << 8 | b[k];
    }
  }
  if (bad | bad_nibbles(check)) return false;
  const unsigned digits = static_cast<unsigned>(2 * (n < 10 ? n : 10));  // of top and low
  std::int64_t v;
  if (!sign) {
    if (top >= 100) return false;
    v = static_cast<std::int64_t>(top * kScaledTen16 + low);
  } else if (digits <= 16) {
    // Ten's complement over 2n digits.
    v = static_cast<std::int64_t>(low) - kScaledPowers[digits];
  } else {
    const std::uint64_t whole = digits == 20 ? 10000 : 100;  // 10^(digits - 16)
    if (whole - top > 100) return false;
    v = static_cast<std::int64_t>(low) - static_cast<std::int64_t>((whole - top) * kScaledTen16);
  }
  if (v > scaled_limit(n) || v < -scaled_limit(n)) return false;
  *value = v;
  return true;
}

// Writes v over n bytes as the digit routines would; false, nothing
// written, when its magnitude is past scaled_limit(n).
[[gnu::always_inline]] inline bool scaled_write(std::size_t n, std::int64_t v, std::uint8_t* b) {
  const std::int64_t limit = scaled_limit(n);
  if (v > limit || v < -limit) return false;
  std::uint64_t top, low;
  scaled_detail::split_twenty_digits(v, &top, &low);
  const std::uint64_t digits = scaled_detail::sixteen_digits(low);
  if (n >= 8) {
    __builtin_memcpy(b + n - 8, &digits, 8);
    if (n == 8) return true;
    const std::uint64_t h = (top * 5243) >> 19;
    b[n - 9] = static_cast<std::uint8_t>(scaled_detail::pair_byte(top - 100 * h));
    if (n == 9) return true;
    b[n - 10] = static_cast<std::uint8_t>(scaled_detail::pair_byte(h));
    for (std::size_t k = 0; k + 10 < n; ++k) b[k] = v < 0 ? 0x99 : 0x00;
    return true;
  }
  // The last n of the sixteen digits' bytes.
  for (std::size_t k = 0; k < n; ++k) b[k] = static_cast<std::uint8_t>(digits >> (8 * (8 - n + k)));
  return true;
}

// The first 16 bytes of a record of n <= 16 bytes holding v (n bytes as
// scaled_write writes them, zeros after) as one 128-bit word, which a
// caller that keeps the bytes beside the value (the interpreter's loop
// memos) stores and compares in two words. v within scaled_limit(n).
[[gnu::always_inline]] inline unsigned __int128 scaled_image(std::size_t n, std::int64_t v) {
  std::uint64_t top, low;
  scaled_detail::split_twenty_digits(v, &top, &low);
  const std::uint64_t h = (top * 5243) >> 19;
  // The ten bytes of v modulo 10^20, the first in the lowest bits.
  const unsigned __int128 ten = static_cast<unsigned __int128>(scaled_detail::sixteen_digits(low)) << 16 |
                                scaled_detail::pair_byte(top - 100 * h) << 8 | scaled_detail::pair_byte(h);
  if (n <= 10) return ten >> (8 * (10 - n));
  const unsigned fill = static_cast<unsigned>(8 * (n - 10));
  const unsigned __int128 nines = v < 0 ? ~static_cast<unsigned __int128>(0) / 255 * 0x99 : 0;
  return ten << fill | (nines & ((static_cast<unsigned __int128>(1) << fill) - 1));
}

// One of +, -, *, / and the comparisons on operands of settled types,
// worked out once: the result type, and the powers of ten that bring each
// operand to the scale the general path converts it to (for /, the
// dividend's: the quotient's scale comes from it). Two plain INTEGERs give a plain INTEGER under the
// number operators' rules, % included, so that an integer expression
// beside a decimal stays in the form.
struct ScaledOperation {
  NumberOp op;
  std::uint8_t left_shift;
  std::uint8_t right_shift;
  TypeWord result;
};

// The operation for op on operands of these types: scaled decimals, one of
// them an integer (SIGNED or UNSIGNED), or two plain INTEGERs; false when
// the scaled form does not take them.
bool scaled_operation(NumberOp op, TypeWord left, TypeWord right, ScaledOperation* out);

// A SIGNED or UNSIGNED operand's value in the scaled form, at scale 0.
inline bool scaled_integer_type(TypeWord t) {
  const unsigned s = type_storage(t), n = type_length(t);
  return (s == SC_SIGNED || s == SC_UNSIGNED) && (n == 1 || n == 2 || n == 4);
}

// l op r on two plain INTEGERs (sign-extended to 64 bits) as the number
// operators compute it, wrapping at 32 bits; false for a division or
// remainder by zero, which the general path reports.
[[gnu::always_inline]] inline bool scaled_integer_compute(NumberOp op, std::int64_t l, std::int64_t r,
                                                          std::int64_t* out) {
  const auto right = static_cast<std::uint64_t>(r);
  if (!number_op_defined(op, kPlainInteger, kPlainInteger, right)) return false;
  *out = integer_of_bits(number_image_of(op, kPlainInteger, static_cast<std::uint64_t>(l), kPlainInteger, right));
  return true;
}

// The truth (kTrue or kFalse) of a comparison of two values at one scale.
[[gnu::always_inline]] inline std::int64_t scaled_truth(NumberOp op, std::int64_t l, std::int64_t r) {
  switch (op) {
    case NumberOp::kGreater: return l > r;
    case NumberOp::kLess: return l < r;
    case NumberOp::kEqual: return l == r;
    case NumberOp::kNotGreater: return l <= r;
    case NumberOp::kNotLess: return l >= r;
    default: return l != r;
  }
}

// l op r (one of +, -, *, / and the comparisons on decimals) with each
// operand of +, - and a comparison times 10^its shift first, the dividend
// of / too; false when the result leaves 18 digits or limit, or the
// divisor is zero. A quotient drops its digits toward zero, as the digit
// routine's long division does; a comparison gives its truth.
[[gnu::always_inline]] inline bool scaled_compute(NumberOp op, unsigned left_shift, unsigned right_shift,
                                                  std::int64_t limit, std::int64_t l, std::int64_t r,
                                                  std::int64_t* out) {
  std::int64_t v;
  if (op == NumberOp::kMultiply) {
    if (__builtin_mul_overflow(l, r, &v)) return false;
  } else if (op == NumberOp::kDivide) {
    if (r == 0) return false;
    // A 128-bit division costs several times a 64-bit one: only for a
    // dividend that outgrows 64 bits. (It is never -2^63, so / -1 holds.)
    std::int64_t dividend;
    if (!__builtin_mul_overflow(l, kScaledPowers[left_shift], &dividend)) {
      v = dividend / r;
    } else {
      const __int128 q = static_cast<__int128>(l) * kScaledPowers[left_shift] / r;
      if (q > limit || q < -limit) return false;
      v = static_cast<std::int64_t>(q);
    }
  } else {
    if (__builtin_mul_overflow(l, kScaledPowers[left_shift], &l) ||
        __builtin_mul_overflow(r, kScaledPowers[right_shift], &r))
      return false;
    if (compares(op)) {
      *out = scaled_truth(op, l, r);
      return true;
    }
    if (op == NumberOp::kAdd ? __builtin_add_overflow(l, r, &v) : __builtin_sub_overflow(l, r, &v)) return false;
  }
  if (v > limit || v < -limit) return false;
  *out = v;
  return true;
}

// The result of o on l and r; false when it leaves 18 digits or the
// result type's, or the general path would fail.
[[gnu::always_inline]] inline bool scaled_apply(const ScaledOperation& o, std::int64_t l, std::int64_t r,
                                                std::int64_t* out) {
  if (o.result == kPlainInteger) return scaled_integer_compute(o.op, l, r, out);
  return scaled_compute(o.op, o.left_shift, o.right_shift, scaled_limit(type_length(o.result)), l, r, out);
}

// v times 10^up or divided by 10^down, digits dropped toward zero as the
// general conversion drops them (one of up and down is 0); false when the
// result leaves limit.
[[gnu::always_inline]] inline bool scaled_shift(std::int64_t v, unsigned up, unsigned down, std::int64_t limit,
                                                std::int64_t* out) {
  if (up && (up > kScaledDigits || __builtin_mul_overflow(v, kScaledPowers[up], &v))) return false;
  if (down) v = scaled_detail::divide_by_power(v, down);
  if (v > limit || v < -limit) return false;
  *out = v;
  return true;
}

// v at scale from_scale converted to the DECIMAL or MONEY type target (a
// declared one: scaled_decimal_type) as the general conversion does.
[[gnu::always_inline]] inline bool scaled_rescale(std::int64_t v, unsigned from_scale, TypeWord target,
                                                  std::int64_t* out) {
  const unsigned to_scale = type_scale(target);
  return scaled_shift(v, to_scale > from_scale ? to_scale - from_scale : 0,
                      from_scale > to_scale ? from_scale - to_scale : 0, scaled_limit(type_length(target)), out);
}

}  // namespace brenvox
