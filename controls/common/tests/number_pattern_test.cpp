// Numbers written with the forms' and the prints' digit patterns.
#include "controls/common/number_pattern.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace brenvox::controls {
namespace {

TEST(NumberPattern, WritesTheItalianWay) {
  struct Case {
    double value;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {1234.5, "###,###,##0.00", "1.234,50"},
      {0, "###,###,##0.00", "0,00"},
      {0.5, "###,###,##0.00", "0,50"},
      {-12.5, "###,###,##0.00", "-12,50"},
      {1234567.891, "###,###,##0.00", "1.234.567,89"},
      {2.675, "###,###,##0.00", "2,68"},        // halves away from zero, as written
      {-0.004, "###,###,##0.00", "0,00"},       // no "-" on a zero
      {1234, "###,###,##0", "1.234"},
      {999.5, "###,###,##0", "1.000"},
      {0, "##", ""},
      {7, "##", "7"},
      {1234.5, "###0.0", "1234,5"},
      {3, "000", "003"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_number(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(NumberPattern, WritesExactDecimalsWithoutBinaryFractions) {
  struct Case {
    std::int64_t units;
    int scale;
    const char* pattern;
    const char* text;
  };
  const Case cases[] = {
      {123450, 2, "###,###,##0.00", "1.234,50"},
      {-5000, 2, "###,###,##0.00", "-50,00"},
      {0, 2, "##", ""},
      {1005, 3, "###,##0.00", "1,01"},               // a half of the last place shown goes up
      {-1005, 3, "###,##0.00", "-1,01"},
      {-4, 3, "###,##0.00", "0,00"},                  // no "-" on a zero
      {12345, 2, "###,##0.000000", "123,450000"},
      {INT64_MIN, 0, "##0", "-9223372036854775808"},
      {900719925474099312, 2, "##0.00", "9007199254740993,12"},  // beyond a double's digits
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_decimal(c.units, c.scale, c.pattern), c.text) << c.units << " " << c.scale << " " << c.pattern;
}

}  // namespace
}  // namespace brenvox::controls
