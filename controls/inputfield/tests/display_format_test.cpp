// A value's canonical and display texts by kind, and the C readings of
// typed numbers.
#include "controls/inputfield/display_format.h"

#include <gtest/gtest.h>

#include "controls/inputfield/field_properties.h"
#include "controls/inputfield/field_rules.h"
#include "controls/inputfield/number_text.h"

namespace brenvox::fendrix {
namespace {

using controls::DateParts;
using controls::FormValue;

// Dereferences the result of date_value unchecked, so a case must give parts that form a real
// date.
FormValue date(DateParts parts) { return *date_value(parts); }

// Each value has two texts: the canonical one has a decimal point and no grouping, the display one
// a decimal comma and thousands points. With two decimals 1234567.891 gives "1234567.89" and
// "1.234.567,89".
TEST(DisplayFormat, TextsOfEachKind) {
  struct Case { int tipo; int decimali; FormValue value; const char* input; const char* display; };
  // Years are padded to four digits, so year 85 reads "0085" and is not taken for 1985. The time
  // kinds leave the value's day out of both texts. A number in a text field has the comma even in
  // its canonical text.
  const Case cases[] = {
      {kind::kDate, 0, date({2011, 3, 5}), "05032011", "05/03/2011"},
      {kind::kDate, 0, date({85, 1, 1}), "01010085", "01/01/0085"},
      {kind::kTimestamp, 0, date({2011, 3, 5, 18, 7}), "050320111807", "05/03/2011 18:07"},
      {kind::kTimeHhmm, 0, date({1899, 12, 30, 9, 5}), "0905", "09:05"},
      {kind::kTimeHhmmss, 0, date({1899, 12, 30, 9, 5, 3}), "090503", "09:05:03"},
      {kind::kNumber, 2, FormValue::real(12.5), "12.50", "12,50"},
      {kind::kNumber, 2, FormValue::real(0.05), "0.05", "0,05"},
      {kind::kNumber, 2, FormValue::real(1234567.891), "1234567.89", "1.234.567,89"},
      {kind::kNumber, 0, FormValue::real(-1234), "-1234", "-1.234"},
      {kind::kNumber, 0, FormValue::real(999), "999", "999"},
      {kind::kNumber, 3, FormValue::real(-0.5), "-0.500", "-0,500"},
      {kind::kNumber, 1, FormValue::long_integer(1000), "1000.0", "1.000,0"},
      {kind::kText, 0, FormValue::text("ROSSI"), "ROSSI", "ROSSI"},
      {kind::kFiscalCode, 0, FormValue::text("VRDNNA60C45I138E"), "VRDNNA60C45I138E", "VRDNNA60C45I138E"},
      {kind::kText, 0, FormValue::real(2.5), "2,5", "2,5"},  // another kind shows its own display text
  };
  for (const auto& c : cases) {
    const auto texts = texts_of_value(c.tipo, c.decimali, c.value, WholeDigits::grouped);
    // Stops the test before the texts are dereferenced; cases after the failing one are then not
    // run.
    ASSERT_TRUE(texts) << c.input;
    EXPECT_EQ(texts->input, c.input);
    EXPECT_EQ(texts->display, c.display);
  }
}

// Years, codes and document numbers show as the clerk types them.
TEST(DisplayFormat, PlainDigitsLeaveOutTheThousandsPoints) {
  struct Case { int decimali; FormValue value; const char* display; };
  // Only the grouping goes: 1234.5 with two decimals still gets its comma and padding, "1234,50".
  const Case cases[] = {
      {0, FormValue::integer(2026), "2026"},
      {0, FormValue::real(1234567), "1234567"},
      {0, FormValue::real(-1234), "-1234"},
      {2, FormValue::real(1234.5), "1234,50"},
  };
  for (const auto& c : cases) {
    const auto texts = texts_of_value(kind::kNumber, c.decimali, c.value, WholeDigits::plain);
    ASSERT_TRUE(texts) << c.display;
    EXPECT_EQ(texts->display, c.display);
  }
}

// Having no texts differs from having empty ones: an empty value, or a field of no kind even with
// "X" in it, gives no result at all, while a null in a text field gives a result whose display is
// "".
TEST(DisplayFormat, EmptyValuesAndFieldsWithoutKindShowNothing) {
  EXPECT_FALSE(texts_of_value(kind::kDate, 0, FormValue(), WholeDigits::grouped));
  EXPECT_FALSE(texts_of_value(kind::kNone, 0, FormValue::text("X"), WholeDigits::plain));
  const auto null = texts_of_value(kind::kText, 0, FormValue::null(), WholeDigits::grouped);
  ASSERT_TRUE(null);
  EXPECT_EQ(null->display, "");
}

// Both readings take the longest number at the start and ignore the rest: "1,5" stops at the comma
// and gives 1, "1.2.3" gives 1.2, and text without a leading number gives 0. Hexadecimal is not
// read, so "0x10" stops after its 0. A whole number too large for an int is held at INT32_MAX,
// while the double keeps 99999999999.
TEST(NumberText, CReadings) {
  struct Case { const char* text; int whole; double number; };
  const Case cases[] = {
      {"12", 12, 12.0},     {" -7x", -7, -7.0},  {"+3", 3, 3.0},   {"1.5", 1, 1.5},
      {"-.5", 0, -0.5},     {"", 0, 0.0},        {"abc", 0, 0.0},  {"1,5", 1, 1.0},
      {"-", 0, 0.0},        {"1.2.3", 1, 1.2},   {"0x10", 0, 0.0}, {"99999999999", INT32_MAX, 99999999999.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leading_int(c.text), c.whole) << c.text;
    EXPECT_EQ(leading_double(c.text), c.number) << c.text;
  }
}

}  // namespace
}  // namespace brenvox::fendrix
