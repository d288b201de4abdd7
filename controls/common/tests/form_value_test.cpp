// The forms' value: kinds that must stay apart and the conversions the forms
// rely on, as tables of cases.
#include "controls/common/form_value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace brenvox::controls {
namespace {

FormValue date_of(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  // When the parts are no date, value() throws, so a mistyped case fails its test at once instead
  // of being compared as an empty optional.
  return FormValue::date({year, month, day, hour, minute, second}).value();
}

TEST(FormValue, EmptyNullZeroAndEmptyTextAreFourValues) {
  // Equality takes in the kind as well as the content, so the four numeric zeros, the zero date
  // and False all differ. Every entry must be unlike every other, because a second copy of one
  // would break the i == j rule below.
  const std::vector<FormValue> values = {
      FormValue{},           FormValue::null(),        FormValue::integer(0),
      FormValue::long_integer(0), FormValue::real(0),  FormValue::text(""),
      FormValue::text("0"),  FormValue::boolean(false), FormValue::currency_units(0),
      FormValue::date_serial(0),
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (std::size_t j = 0; j < values.size(); ++j) {
      // Each pair is compared in both orders and each value with itself, so a one-sided or
      // non-reflexive equality would show up too.
      EXPECT_EQ(values[i] == values[j], i == j) << i << " against " << j;
    }
  }
  EXPECT_TRUE(FormValue{}.is_empty());
  EXPECT_FALSE(FormValue{}.is_null());
  EXPECT_TRUE(FormValue::null().is_null());
  EXPECT_TRUE(FormValue::currency_units(1).is_number());
  EXPECT_FALSE(FormValue::text("1").is_number());
  EXPECT_EQ(FormValue::text("abc"), FormValue::text("abc"));
}

TEST(FormValue, TextKeepsItsBytes) {
  // The s suffix keeps the length, so the x after the zero byte belongs to the text; a plain char
  // pointer would end at the 5. The blanks after \xE0 and \x80 end the hex escapes, and without
  // the second one the 5 would be read as a further hex digit.
  const std::string cp1252 = "citt\xE0 \x80 5\0x"s;  // a-grave, euro sign, an inner zero byte
  const FormValue value = FormValue::text(cp1252);
  EXPECT_EQ(value.as_text(), cp1252);
  EXPECT_EQ(display_text(value), cp1252);
}

TEST(FormValue, DatesCountDaysFrom30December1899) {
  struct Case { DateParts parts; double serial; };
  // The whole part counts days and the fraction is the time of day. Before day 0 the fraction
  // still adds time to its own day: 29 December 1899 is day -1 and 6:00 is a quarter, so the
  // serial is -1.25 and not -0.75. Serials below zero therefore don't sort by time within a day.
  const Case cases[] = {
      {{1899, 12, 30}, 0},
      {{1899, 12, 31, 10, 20, 30}, 1 + (10 * 3600 + 20 * 60 + 30) / 86400.0},  // how a TIME item reads
      {{1900, 1, 1}, 2},
      {{1899, 12, 29, 6, 0, 0}, -1.25},  // before the epoch the time still counts forward
      {{2000, 2, 29}, 36585},
      {{2011, 2, 28, 12, 0, 0}, 40602.5},
      {{9999, 12, 31, 23, 59, 59}, 2958465 + 86399 / 86400.0},
      {{100, 1, 1}, -657434},
  };
  for (const Case& c : cases) {
    const std::optional<FormValue> value = FormValue::date(c.parts);
    ASSERT_TRUE(value) << c.serial;
    EXPECT_DOUBLE_EQ(value->as_date_serial(), c.serial);
    // The serial may differ by a few last binary digits, but the parts must come back exactly. The
    // trip through a fraction of a day may not lose a second.
    EXPECT_EQ(value->as_date_parts(), c.parts) << c.serial;
  }
}

TEST(FormValue, DatesTheCalendarLacksAreRefused) {
  // 1900 is divisible by 100 but not by 400, so it has no 29 February, while 2000 below has one.
  // Years 99 and 10000 lie just outside the accepted 100 to 9999, and hour 24, minute 60 and
  // second 60 are refused rather than carried over.
  const DateParts refused[] = {
      {2011, 2, 29}, {1900, 2, 29}, {2011, 4, 31}, {2011, 13, 1}, {2011, 0, 10}, {2011, 1, 0},
      {99, 1, 1},    {10000, 1, 1}, {2011, 1, 1, 24, 0, 0},       {2011, 1, 1, 0, 60, 0}, {2011, 1, 1, 0, 0, 60},
  };
  for (const DateParts& p : refused) {
    EXPECT_FALSE(FormValue::date(p)) << p.day << "/" << p.month << "/" << p.year;
  }
  EXPECT_TRUE(FormValue::date({2012, 2, 29}));
  EXPECT_TRUE(FormValue::date({2000, 2, 29}));
}

TEST(FormValue, TimeRoundsToTheNearestSecondAcrossMidnight) {
  // The serial lies a tenth of a second before the end of day 0. Rounded to seconds that is
  // 24:00:00, which has to carry into the next day, 31 December, at 0:00:00.
  const FormValue almost_midnight = FormValue::date_serial(1 - 0.1 / 86400);
  EXPECT_EQ(almost_midnight.as_date_parts(), (DateParts{1899, 12, 31, 0, 0, 0}));
}

TEST(FormValue, DisplayTextInTheItalianForms) {
  struct Case { FormValue value; const char* text; };
  // Currency counts ten-thousandths, so 15000 units show as 1,5. A double keeps plain digits up to
  // 15 of them: 123456789012345 stays, while 1e15 needs a 16th and takes an exponent. A date
  // leaves out a midnight time, and day 0 leaves out the date when there is a time; day 0 at
  // midnight shows its date, so that the text isn't empty.
  const Case cases[] = {
      {FormValue{}, ""},
      {FormValue::null(), ""},
      {FormValue::integer(-32768), "-32768"},
      {FormValue::long_integer(2147483647), "2147483647"},
      {FormValue::real(1234.5), "1234,5"},
      {FormValue::real(-0.25), "-0,25"},
      {FormValue::real(0), "0"},
      {FormValue::real(-0.0), "0"},
      {FormValue::real(0.1 + 0.2), "0,3"},  // 15 significant digits
      {FormValue::real(123456789012345), "123456789012345"},
      {FormValue::real(1e15), "1E+15"},
      {FormValue::real(0.00001), "1E-05"},
      {FormValue::single(1.1f), "1,1"},    // 7 significant digits
      {FormValue::currency_units(15000), "1,5"},
      {FormValue::currency_units(-12345678), "-1234,5678"},
      {FormValue::currency_units(20000), "2"},
      {date_of(2011, 3, 12), "12/03/2011"},
      {date_of(2011, 3, 12, 8, 5, 0), "12/03/2011 08:05:00"},
      {date_of(1899, 12, 30, 10, 20, 30), "10:20:30"},
      {date_of(1899, 12, 31, 10, 20, 30), "31/12/1899 10:20:30"},
      {date_of(1899, 12, 30), "30/12/1899"},
      {FormValue::boolean(true), "True"},
      {FormValue::text("  a "), "  a "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_text(c.value), c.text);
  }
}

TEST(FormValue, PlainNumberTextForDal) {
  struct Case { double number; const char* text; };
  // A number that isn't negative starts with a blank where the minus would stand, and the 0 before
  // the point is dropped: 0.5 gives " .5" and -0.5 gives "-.5".
  const Case cases[] = {
      {0, " 0"},         {12, " 12"},        {-7, "-7"},         {0.5, " .5"},
      {-0.5, "-.5"},     {12.5, " 12.5"},    {1234567.25, " 1234567.25"},
      {1e20, " 1E+20"},  {0.1 + 0.2, " .3"}, {-1e-7, "-1E-07"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plain_number_text(c.number), c.text) << c.number;
  }

  struct ValueCase { FormValue value; std::optional<std::string> text; };
  // A text is read the Italian way first, so "1.234,5" becomes 1234.5. Empty counts as 0 and True
  // as -1, but Null and a text that is no number give no text at all, which callers have to tell
  // apart from " 0".
  const ValueCase values[] = {
      {FormValue::integer(-3), "-3"},
      {FormValue::single(0.1f), " .1"},  // not the double's 0.100000001490116
      {FormValue::currency_units(-5000), "-.5"},
      {FormValue::text("1.234,5"), " 1234.5"},
      {FormValue{}, " 0"},
      {FormValue::boolean(true), "-1"},
      {FormValue::null(), std::nullopt},
      {FormValue::text("dodici"), std::nullopt},
  };
  for (const ValueCase& c : values) {
    EXPECT_EQ(plain_number_text(c.value), c.text) << display_text(c.value);
  }
}

TEST(FormValue, LeadingNumberOfAText) {
  struct Case { const char* text; double number; };
  // Here the point is the decimal sign and a comma ends the number, so "1,5" is 1. Blanks are
  // skipped even between digits, E and D both start an exponent, and an exponent without digits is
  // ignored: "2E-" is 2. A number too large for a double gives 0, not infinity.
  const Case cases[] = {
      {"", 0},           {"abc", 0},       {"12abc", 12},       {" 1 2 3", 123},
      {"-7", -7},        {"+7", 7},        {"- 7", -7},         {"1.5.7", 1.5},
      {".5", 0.5},       {"1,5", 1},       {"12 mc", 12},       {"1e3", 1000},
      {"1D2", 100},      {"2E", 2},        {"2E-", 2},          {"\t\n4", 4},
      {"1E999", 0},      {"-", 0},         {".", 0},            {"0012", 12},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(leading_number(c.text), c.number) << '"' << c.text << '"';
  }
}

TEST(FormValue, ParseItalianNumberRewritesTheCallersText) {
  struct Case { const char* text; double number; const char* rewritten; };
  // Each grouping dot becomes a blank and the first comma a point, so "1.234.567,89" turns into "1
  // 234 567.89", a form leading_number reads as 1234567.89. A second comma stays and ends the
  // number, as in "1.5,7".
  const Case cases[] = {
      {"1.234.567,89", 1234567.89, "1 234 567.89"},
      {"1,5,7", 1.5, "1.5,7"},
      {"", 0, ""},
      {"abc", 0, "abc"},
      {"-12,5 mc", -12.5, "-12.5 mc"},
  };
  for (const Case& c : cases) {
    // The call changes its argument, so each case works on a copy of its own.
    std::string text = c.text;
    EXPECT_DOUBLE_EQ(parse_italian_number(text), c.number) << c.text;
    EXPECT_EQ(text, c.rewritten);
  }
}

TEST(FormValue, BlankValues) {
  struct Case { FormValue value; bool blank; };
  // Zero is blank for integer, long, single and double, -0.0 included, but not for currency,
  // boolean or date. A text is blank only when it has no characters: "0" and a single blank both
  // count as filled.
  const Case cases[] = {
      {FormValue{}, true},                    {FormValue::null(), true},
      {FormValue::integer(0), true},          {FormValue::long_integer(0), true},
      {FormValue::single(0), true},           {FormValue::real(-0.0), true},
      {FormValue::text(""), true},            {FormValue::text("0"), false},
      {FormValue::text(" "), false},          {FormValue::real(0.001), false},
      {FormValue::currency_units(0), false},  {FormValue::boolean(false), false},
      {FormValue::date_serial(0), false},     {FormValue::long_integer(-1), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_blank_value(c.value), c.blank) << int(c.value.kind()) << " " << display_text(c.value);
  }
}

TEST(FormValue, ToNumber) {
  struct Case { FormValue value; std::optional<double> number; };
  // Unlike leading_number, the whole text has to be a number apart from blanks around it, so "12
  // mc" and "1,5,7" give nothing instead of 12 and 1.5. An empty text gives nothing too, while an
  // Empty value gives 0.
  const Case cases[] = {
      {FormValue{}, 0.0},
      {FormValue::null(), std::nullopt},
      {FormValue::integer(-4), -4.0},
      {FormValue::currency_units(12345), 1.2345},
      {FormValue::boolean(true), -1.0},
      {FormValue::boolean(false), 0.0},
      {date_of(1900, 1, 1, 12, 0, 0), 2.5},
      {FormValue::text("1.234.567,89"), 1234567.89},
      {FormValue::text(" -12,5 "), -12.5},
      {FormValue::text("+3"), 3.0},
      {FormValue::text(",5"), 0.5},
      {FormValue::text("1,5E+3"), 1500.0},
      {FormValue::text(""), std::nullopt},
      {FormValue::text(" "), std::nullopt},
      {FormValue::text("12 mc"), std::nullopt},
      {FormValue::text("1,5,7"), std::nullopt},
      {FormValue::text("1E"), std::nullopt},
      {FormValue::text("-"), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> number = to_number(c.value);
    // ASSERT ends the test when only one side has a number, so the expected optional below is read
    // only when it holds one.
    ASSERT_EQ(number.has_value(), c.number.has_value()) << display_text(c.value);
    if (number) {
      EXPECT_DOUBLE_EQ(*number, *c.number) << display_text(c.value);
    }
  }
}

TEST(FormValue, RoundToLongTiesToEven) {
  struct Case { double number; std::optional<std::int32_t> rounded; };
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4. The range applies to the rounded number:
  // 2147483647.4 still fits, 2147483647.5 would become 2147483648 and gives nothing, and
  // -2147483648.5 goes to the even -2147483648, which fits.
  const Case cases[] = {
      {2.5, 2},   {3.5, 4},   {-2.5, -2},  {-3.5, -4},  {2.4999, 2}, {2.5001, 3},
      {0.5, 0},   {-0.5, 0},  {2147483647.4, 2147483647},  {-2147483648.5, -2147483648},
      {2147483647.5, std::nullopt},  {-2147483649.0, std::nullopt},
      {NAN, std::nullopt},  {INFINITY, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(round_to_long(c.number), c.rounded) << c.number;
  }
}

TEST(FormValue, DisplayTextToDate) {
  struct Case { const char* text; std::optional<DateParts> parts; };
  // The order is day, month, year. Two-digit years up to 29 fall in the 2000s and 30 falls in
  // 1930; a three-digit year is refused. The time may leave out its seconds, but one that is begun
  // must have its minutes.
  const Case cases[] = {
      {"12/03/2011", DateParts{2011, 3, 12}},
      {"5/3/2011", DateParts{2011, 3, 5}},
      {" 29/02/2012 ", DateParts{2012, 2, 29}},
      {"12/03/11", DateParts{2011, 3, 12}},
      {"12/03/29", DateParts{2029, 3, 12}},
      {"12/03/30", DateParts{1930, 3, 12}},
      {"12/03/2011 08:05", DateParts{2011, 3, 12, 8, 5, 0}},
      {"31/12/1899 10:20:30", DateParts{1899, 12, 31, 10, 20, 30}},
      {"29/02/2011", std::nullopt},
      {"31/04/2011", std::nullopt},
      {"31022011", std::nullopt},
      {"12/03/201", std::nullopt},
      {"12-03-2011", std::nullopt},
      {"12/03/2011 25:00", std::nullopt},
      {"12/03/2011 08:", std::nullopt},
      {"12/03/2011x", std::nullopt},
      {"", std::nullopt},
      {"123/03/2011", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<FormValue> value = date_from_display_text(c.text);
    ASSERT_EQ(value.has_value(), c.parts.has_value()) << '"' << c.text << '"';
    if (value) {
      EXPECT_EQ(value->kind(), ValueKind::Date);
      EXPECT_EQ(value->as_date_parts(), *c.parts) << c.text;
    }
  }
}

}  // namespace
}  // namespace brenvox::controls
