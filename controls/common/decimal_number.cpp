// Exact decimals (see decimal_number.h).
#include "controls/common/decimal_number.h"

#include <cmath>

#include "controls/common/number_pattern.h"

namespace brenvox::controls {
namespace {

// n may go up to 38, the largest power of ten an __int128 holds; 0 or a negative n gives 1.
__int128 power_of_ten(int n) {
  __int128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// n / d rounded half away from zero; d > 0.
__int128 rounded_division(__int128 n, __int128 d) {
  const __int128 half = d / 2;
  // Integer division cuts toward zero, so a negative n is rounded as its magnitude: -25 / 10 takes
  // (25 + 5) / 10 = 3 and gives -3.
  return n >= 0 ? (n + half) / d : -((-n + half) / d);
}

// Saturates instead of wrapping. The lower bound is -INT64_MAX, not INT64_MIN, so a narrowed
// result can be negated without overflow.
std::int64_t narrowed(__int128 units) {
  constexpr __int128 kMax = INT64_MAX;
  return std::int64_t(units > kMax ? kMax : units < -kMax ? -kMax : units);
}

// A finer scale multiplies and loses nothing unless it saturates; a coarser one rounds: 12345
// units at scale 4 become (12345 + 50) / 100 = 123 at scale 2.
Decimal rescaled(Decimal a, int scale) {
  if (scale >= a.scale) return {narrowed(__int128{a.units} * power_of_ten(scale - a.scale)), scale};
  return {narrowed(rounded_division(a.units, power_of_ten(a.scale - scale))), scale};
}

Decimal from_double(double value, int scale) {
  if (!std::isfinite(value)) return {0, scale};
  const long double scaled = std::roundl(static_cast<long double>(value) * static_cast<long double>(power_of_ten(scale)));
  // Just below INT64_MAX, so that the cast stays in range: converting a larger floating value to
  // an integer is undefined.
  constexpr long double kLimit = 9.2e18L;
  return {std::int64_t(scaled > kLimit ? kLimit : scaled < -kLimit ? -kLimit : scaled), scale};
}

}  // namespace

Decimal decimal_of(const FormValue& value, int scale) {
  switch (value.kind()) {
    case ValueKind::Integer:
    case ValueKind::Long: return rescaled({value.as_long(), 0}, scale);
    case ValueKind::Currency: return rescaled({value.as_currency_units(), 4}, scale);
    case ValueKind::Single:
    case ValueKind::Double: return from_double(value.as_double(), scale);
    // to_number wants the whole text to be a number, so "12 mc" gives 0 here, while
    // decimal_of_italian_text reads 12 from it.
    case ValueKind::Text: return from_double(to_number(value).value_or(0), scale);
    default: return {0, scale};
  }
}

Decimal operator+(Decimal a, Decimal b) {
  const int scale = std::max(a.scale, b.scale);
  // The sum is formed in 128 bits and only then narrowed, so two large operands saturate rather
  // than overflow.
  return {narrowed(__int128{rescaled(a, scale).units} + rescaled(b, scale).units), scale};
}

Decimal operator-(Decimal a, Decimal b) { return a + -b; }

Decimal operator-(Decimal a) { return {-a.units, a.scale}; }

Decimal abs(Decimal a) { return a.negative() ? -a : a; }

bool operator==(Decimal a, Decimal b) {
  // Both sides go to the finer scale first, so 15 units at scale 1 equal 150 units at scale 2.
  const int scale = std::max(a.scale, b.scale);
  return rescaled(a, scale).units == rescaled(b, scale).units;
}

int sign(Decimal a) { return (a.units > 0) - (a.units < 0); }

Decimal quotient(Decimal a, Decimal b, int scale) {
  if (b.is_zero()) return {0, scale};
  // a/b = (ua / 10^sa) / (ub / 10^sb); at `scale` places that is
  // ua * 10^(scale + sb - sa) / ub.
  const int shift = scale + b.scale - a.scale;
  __int128 n = a.units, d = b.units;
  // The power goes to whichever side keeps it whole, so rounding happens once, at the end: 10.00 /
  // 3.00 at 2 places is 1000 * 100 / 300, which gives 333 units.
  if (shift >= 0) n *= power_of_ten(shift); else d *= power_of_ten(-shift);
  // rounded_division needs a positive divisor, so the sign moves to the numerator.
  if (d < 0) { n = -n; d = -d; }
  return {narrowed(rounded_division(n, d)), scale};
}

Decimal product(Decimal a, Decimal b, int scale) {
  const __int128 units = __int128{a.units} * b.units;
  // The raw product carries the places of both factors: 1.15 x 0.50 is 5750 units at 4 places, and
  // at 2 places (5750 + 50) / 100 = 58.
  const int have = a.scale + b.scale;
  if (scale >= have) return {narrowed(units * power_of_ten(scale - have)), scale};
  return {narrowed(rounded_division(units, power_of_ten(have - scale))), scale};
}

double approximate(Decimal value) {
  return static_cast<double>(static_cast<long double>(value.units) / static_cast<long double>(power_of_ten(value.scale)));
}

std::string format_decimal(Decimal value, std::string_view pattern) {
  return brenvox::controls::format_decimal(value.units, value.scale, pattern);
}

std::string display_decimal(Decimal value) {
  if (value.scale <= 0) return format_decimal(value, "0");
  std::string text = format_decimal(value, "0." + std::string(std::size_t(value.scale), '0'));
  while (text.back() == '0') text.pop_back();
  // For a whole number the loop above stops at the comma, so "10," still has to lose it.
  if (text.back() == ',') text.pop_back();
  return text;
}

Decimal decimal_of_italian_text(std::string_view text, int scale) {
  const std::string number = italian_number_text(text);
  std::int64_t units = 0;
  int places = 0, digits = 0;
  bool seen_point = false;
  for (const char c : number) {
    if (c == '.') {
      seen_point = true;
      continue;
    }
    if (c < '0' || c > '9') {
      if (c == '-' || c == '+') continue;
      break;  // the exponent, which no shown number has
    }
    // Digits beyond what an int64 holds at this scale are cut: no amount a
    // form shows comes near.
    if (digits == 18) break;
    units = units * 10 + (c - '0');
    ++digits;
    if (seen_point) ++places;
  }
  // The loop skips the sign, so it is put back here: "-3,5" arrives as 35 units with 1 place and
  // leaves as -350 at scale 2.
  return rescaled({!number.empty() && number.front() == '-' ? -units : units, places}, scale);
}

std::string plain_decimal_text(Decimal value) {
  const bool negative = value.negative();
  // Unsigned, so that the most negative count has a magnitude too.
  std::string digits = std::to_string(negative ? 0 - std::uint64_t(value.units) : std::uint64_t(value.units));
  if (value.scale > 0) {
    // Pads until one digit stands before the point: 5 units at scale 2 become "005", then "0.05".
    if (digits.size() <= std::size_t(value.scale)) digits.insert(0, std::size_t(value.scale) + 1 - digits.size(), '0');
    digits.insert(digits.size() - std::size_t(value.scale), ".");
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return (negative && digits != "0" ? "-" : "") + digits;
}

std::string zero_led_text(Decimal value) {
  const std::string text = plain_decimal_text(value);
  return text.starts_with("0.") ? text : "0" + text;
}

}  // namespace brenvox::controls
