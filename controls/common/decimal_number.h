// Amounts, quantities, prices and rates as the prints, the cash desk and the
// statements compute them: exact decimals (a count of units of the last
// decimal place), so that sums of money and their shown figures never pass
// through a binary fraction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/common/form_value.h"

namespace brenvox::controls {

struct Decimal {
  std::int64_t units = 0;
  int scale = 2;  // decimal places

  bool is_zero() const { return units == 0; }
  bool negative() const { return units < 0; }
};

// Money, quantities and rates carry two places.
inline constexpr int kCentsScale = 2;

// A value from the database at `scale` places, halves away from zero:
// Currency and whole numbers exactly, a Double (how DECIMAL columns come)
// at the nearest unit, a text read the Italian way. Empty, Null and a text
// that is no number give 0.
Decimal decimal_of(const FormValue& value, int scale = kCentsScale);

// Sums and differences at the finer scale of the two.
Decimal operator+(Decimal a, Decimal b);
Decimal operator-(Decimal a, Decimal b);
Decimal operator-(Decimal a);
Decimal abs(Decimal a);
bool operator==(Decimal a, Decimal b);
// -1, 0 or 1 by the value's sign.
int sign(Decimal a);

// a / b and a x b at `scale` places, halves away from zero; a quotient
// by 0 is 0.
Decimal quotient(Decimal a, Decimal b, int scale);
Decimal product(Decimal a, Decimal b, int scale);

// The nearest double, for a value that is only compared or shown.
double approximate(Decimal value);

// The value in the digit pattern (number_pattern.h), exactly.
std::string format_decimal(Decimal value, std::string_view pattern);
// The value the way a form shows a number: "," before the decimals, no
// grouping, no trailing zeros ("10", "4,5").
std::string display_decimal(Decimal value);

// A number a form or a grid shows, read the Italian way as
// italian_number_text does, exactly, rounded to `scale` places, halves away
// from zero ("1.234,50 mc" is 1234.50). No number is 0.
Decimal decimal_of_italian_text(std::string_view text, int scale = kCentsScale);
// The value in DAL's plain notation, no trailing zeros and no exponent:
// "12", "0.5", "-3.25". DAL reads no number that starts with its point, so
// a fraction keeps its 0.
std::string plain_decimal_text(Decimal value);
// The same after a "0" that stands where a blank would: 123.45 is
// "0123.45", -10 "0-10", each the same number for DAL; a fraction's own 0
// serves (0.5 is "0.5", -0.25 "0-0.25").
std::string zero_led_text(Decimal value);

}  // namespace brenvox::controls
