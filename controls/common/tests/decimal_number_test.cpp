// Exact decimals: the Italian texts the screens show read exactly, and the
// plain texts DAL reads back.
#include "controls/common/decimal_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "controls/common/form_value.h"

namespace brenvox::controls {
namespace {

// A shown number has one reading, exact or as a double: the grouping dot is
// no point ("2.026" is a year, "1.000" a thousand), the first comma is.
TEST(DecimalNumber, ItalianTextHasOneReading) {
  const struct {
    const char* text;
    const char* plain;
    int scale;
    Decimal value;
  } cases[] = {
      {"1.234,50 mc", "1234.50", 2, {123450, 2}},
      {"2.026", "2026", 0, {2026, 0}},
      {"1.000", "1000", 2, {100000, 2}},
      {" -3,5 ", "-3.5", 2, {-350, 2}},
      {",5", ".5", 2, {50, 2}},
      {"1,5,7", "1.5", 2, {150, 2}},
      {"12abc", "12", 2, {1200, 2}},
      {"0,005", "0.005", 2, {1, 2}},
      {"-0,005", "-0.005", 2, {-1, 2}},
      {"", "", 2, {0, 2}},
      {"abc", "", 2, {0, 2}},
      {"-", "", 2, {0, 2}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(italian_number_text(c.text), c.plain) << c.text;
    EXPECT_EQ(decimal_of_italian_text(c.text, c.scale), c.value) << c.text;
    std::string text = c.text;
    EXPECT_DOUBLE_EQ(parse_italian_number(text), std::strtod(c.plain, nullptr)) << c.text;
  }
}

// Amounts go into DAL text in plain notation whatever their size, as a
// number DAL reads: a fraction keeps its 0.
TEST(DecimalNumber, PlainDecimalTextHasNoExponentAndNoTrailingZeros) {
  const struct {
    Decimal value;
    const char* plain;
    const char* zero_led;
  } cases[] = {
      {{12345, 2}, "123.45", "0123.45"},
      {{50, 2}, "0.5", "0.5"},
      {{-1000, 2}, "-10", "0-10"},
      {{0, 2}, "0", "00"},
      {{-5, 2}, "-0.05", "0-0.05"},
      {{123456789012345600, 2}, "1234567890123456", "01234567890123456"},
      {{INT64_MIN, 2}, "-92233720368547758.08", "0-92233720368547758.08"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plain_decimal_text(c.value), c.plain) << c.value.units;
    EXPECT_EQ(zero_led_text(c.value), c.zero_led) << c.value.units;
  }
}

}  // namespace
}  // namespace brenvox::controls
