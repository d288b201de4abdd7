// Output items as forms' values (see item_value.h).
#include "controls/querycontrol/item_value.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace brenvox::corvinde {

using controls::DateParts;
using controls::FormValue;

namespace {

template <class T>
T load(std::span<const std::uint8_t> bytes, std::size_t at = 0) {
  T value;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

FormValue date_or_empty(const DateParts& parts) { return FormValue::date(parts).value_or(FormValue{}); }

// A DECIMAL or MONEY as a signed count of units of its last digit. The
// engine hands them over as packed decimal digits with a trailing sign
// nibble (12 positive, 13 negative), or, with its control parameter 6 set
// otherwise, in its own form: a leading sign digit (0, or 9 for a negative
// value, then the ten's complement over all digits). nullopt for a digit
// above 9, another sign, or more digits than fit.
std::optional<__int128> packed_decimal_units(std::span<const std::uint8_t> bytes) {
  const std::size_t nibbles = bytes.size() * 2;
  if (bytes.empty() || nibbles > 38) return std::nullopt;
  const auto nibble = [&](std::size_t i) -> unsigned { return (i & 1) ? (bytes[i / 2] & 15u) : (bytes[i / 2] >> 4); };
  const unsigned last = nibble(nibbles - 1);
  const bool trailing_sign = last == 12 || last == 13;
  const std::size_t first_digit = trailing_sign ? 0 : 1;
  const std::size_t end_digit = trailing_sign ? nibbles - 1 : nibbles;
  __int128 digits = 0, power = 1;
  for (std::size_t i = first_digit; i < end_digit; ++i) {
    if (nibble(i) > 9) return std::nullopt;
    digits = digits * 10 + nibble(i);
    power *= 10;
  }
  if (trailing_sign) return last == 13 ? -digits : digits;
  const unsigned sign = nibble(0);
  if (sign != 0 && sign != 9) return std::nullopt;
  return sign == 9 ? -(power - digits) : digits;
}

FormValue decimal_value(std::span<const std::uint8_t> bytes, std::uint16_t scale, bool money) {
  const std::optional<__int128> units = packed_decimal_units(bytes);
  if (!units || scale > 38) return {};
  // Money keeps its cents exactly when Currency holds it.
  constexpr __int128 kCurrencyLimit = __int128{1} << 62;
  if (money && scale <= 4) {
    __int128 ten_thousandths = *units;
    for (int i = scale; i < 4; ++i) ten_thousandths *= 10;
    if (ten_thousandths > -kCurrencyLimit && ten_thousandths < kCurrencyLimit) {
      return FormValue::currency_units(static_cast<std::int64_t>(ten_thousandths));
    }
  }
  return FormValue::real(static_cast<double>(static_cast<long double>(*units) / std::pow(10.0L, scale)));
}

std::string as_text(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// "$NULL" with any blanks after it: the engine's text for NULL, with the
// blanks a CHAR form leaves.
bool is_null_text(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view kNull = "$NULL";
  if (bytes.size() < kNull.size() || std::memcmp(bytes.data(), kNull.data(), kNull.size()) != 0) return false;
  for (std::size_t i = kNull.size(); i < bytes.size(); ++i) {
    if (bytes[i] != ' ') return false;
  }
  return true;
}

std::size_t fixed_size(std::uint16_t type) {
  switch (type) {
    case kDalSmallInt: return 2;
    case kDalInteger: case kDalSmallFloat: case kDalDate: case kDalTime: return 4;
    case kDalFloat: case kDalTimestamp: return 8;
    case kDalBoolean: case kDalDecimal: case kDalMoney: return 1;
    default: return 0;
  }
}

}  // namespace

bool item_type_is_read(std::uint16_t type) { return type >= kDalBoolean && type <= kDalVarchar; }

FormValue item_value(std::uint16_t type, std::span<const std::uint8_t> bytes, std::uint16_t scale) {
  if (!item_type_is_read(type) || bytes.size() < fixed_size(type)) return {};
  switch (type) {
    case kDalBoolean:
      // Delivered as itself, a BOOLEAN is a byte, not the text "$TRUE".
      return FormValue::boolean(bytes[0] != 0);
    case kDalChar:
      return FormValue::text(as_text(bytes));
    case kDalVarchar:
      if (is_null_text(bytes)) return FormValue::text("");
      return FormValue::text(as_text(bytes));
    case kDalSmallInt:
      return FormValue::integer(load<std::int16_t>(bytes));
    case kDalInteger:
      return FormValue::long_integer(load<std::int32_t>(bytes));
    case kDalSmallFloat:
      return FormValue::single(load<float>(bytes));
    case kDalFloat:
      return FormValue::real(load<double>(bytes));
    case kDalDate:
      return date_or_empty({load<std::uint16_t>(bytes), bytes[2], bytes[3]});
    case kDalTime:
      // A TIME is a time of 31 December 1899, not of day 0.
      return date_or_empty({1899, 12, 31, bytes[0], bytes[1], bytes[2]});
    case kDalTimestamp:
      return date_or_empty({load<std::uint16_t>(bytes, 4), bytes[6], bytes[7], bytes[0], bytes[1], bytes[2]});
    case kDalDecimal:
      return decimal_value(bytes, scale, false);
    case kDalMoney:
      return decimal_value(bytes, scale, true);
    default:
      return {};
  }
}

}  // namespace brenvox::corvinde
