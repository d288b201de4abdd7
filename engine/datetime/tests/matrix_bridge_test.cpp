// The date and time code installed in the value library: the conversion
// matrix's date cells with the wrapping of the text and VARBIN codes, the
// date arithmetic and comparisons of the calculation, display widths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/datetime/install.h"
#include "engine/datetime/settings.h"
#include "engine/datetime/storage.h"
#include "engine/datetime/tests/fixture.h"
#include "engine/values/calc_state.h"
#include "engine/values/conversion.h"
#include "engine/values/display_width.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The base SetUp runs first so that zone, clock and format are pinned before the date routines are
// installed. Clearing the last raised code keeps an error of an earlier test from satisfying a
// check here.
class DateValues : public DateTimeTest {
 protected:
  void SetUp() override {
    DateTimeTest::SetUp();
    datetime_install();
    clear_last_raised();
  }
};

Bytes bridge_date_bytes(int y, int m, int d) {
  Bytes b(kDateBytes);
  date_to_bytes(date_of(y, m, d), b.data());
  return b;
}
Bytes bridge_time_bytes(int h, int mi, int s = 0, int hu = 0) {
  Bytes b(kTimeBytes);
  time_to_bytes(time_of(h, mi, s, hu), b.data());
  return b;
}
Bytes bridge_stamp_bytes(int y, int m, int d, int h, int mi, int s = 0, int hu = 0) {
  Bytes b(kTimestampBytes);
  timestamp_to_bytes(stamp_of(y, m, d, h, mi, s, hu), b.data());
  return b;
}
template <typename T>
Bytes bridge_image(T v) {
  Bytes b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}
// Pads with zero bytes up to width, which is how the default format is expected to fill a CHAR
// target. The string must not be longer than width, because the copy takes its whole size.
Bytes text(const std::string& s, std::size_t width) {
  Bytes b(width, 0);
  std::memcpy(b.data(), s.data(), s.size());
  return b;
}
// Builds a counted text: two count bytes, then the characters, then zero padding. The two NULs
// only reserve room and are overwritten by the count, so "03/05/2024" in width 12 starts with 10,
// 0 and has no padding. The width includes the count bytes.
Bytes counted(const std::string& s, std::size_t width) {
  Bytes b = text(std::string(2, '\0') + s, width);
  const auto n = static_cast<std::uint16_t>(s.size());
  std::memcpy(b.data(), &n, 2);
  return b;
}

TypeWord word(unsigned code, std::size_t length) {
  return type_word_of(code, static_cast<std::uint32_t>(length));
}

// Holds everything one conversion leaves behind: its return code, the target's null flag and the
// target bytes with four guard bytes after them.
struct Converted {
  ErrorCode code;
  std::uint8_t null;
  Bytes data;
};

// Runs one cell of the matrix. The null flag and the buffer start as 0xEE, so a test can tell a
// written zero from a byte that was left alone, and the four extra bytes show whether a routine
// wrote past the target length.
Converted convert(unsigned target, std::size_t target_length, unsigned source, const Bytes& data,
                  std::uint8_t source_null = 0) {
  Converted c{0, 0xEE, Bytes(target_length + 4, 0xEE)};
  // The source length is the size of the vector, so callers must pass exactly the source bytes,
  // without guard bytes.
  c.code = convert_by_matrix(word(target, target_length), &c.null, c.data.data(),
                             word(source, data.size()), source_null, data.data());
  return c;
}

// Each row is one conversion under UTC and the default pictures. UTC matters for the clock rows:
// 1709644029 is 5 March 2024 13:07:09 only there. Day numbers count from 1 January of year 1 as
// day 1, which makes 1 January 2000 day 730120.
TEST_F(DateValues, EveryDateCellThroughTheMatrix) {
  const Bytes kDate = bridge_date_bytes(2024, 3, 5);
  const Bytes kTime = bridge_time_bytes(13, 7, 9, 45);
  const Bytes kStamp = bridge_stamp_bytes(2024, 3, 5, 13, 7, 9, 45);
  // The binary image of a date puts the high byte of the year first: 2024 is 0x07E8, then month 3
  // and day 5.
  const Bytes kDateImage = {0x07, 0xE8, 3, 5};
  // Float timestamps are day number times 86400 plus the seconds of the day: 738950 * 86400 +
  // 47229 = 63845327229 for 5 March 2024 13:07:09. Day 1 therefore starts at 86400.0, and 86399.0
  // is out of range. A float turned into a date drops its fraction, while a float turned into a
  // time rounds to hundredths, 3.456 to 3.46; 3.999 is expected as 3.00, with no carry into the
  // seconds.
  struct Case {
    const char* name;
    unsigned source;
    // For the counted codes the count decides how much is read: 10 characters in a 14-byte VARCHAR
    // convert, and the two bytes behind them are ignored. A VARBIN with count 3 is refused for a
    // DATE even though four bytes follow.
    Bytes data;
    unsigned target;
    // Target length in bytes. A CSTRING or OBJNAME needs one byte more than the text, so the 10
    // characters of a date fit in 11 but not in 10; CHAR takes them in exactly 10, and VARCHAR
    // adds two for its count.
    std::size_t length;
    // Zero is success and a negative code is a failure. The positive 12106 comes with a shortened
    // result: a date in a 2-byte BINARY keeps just the year, 0x07 0xE8.
    ErrorCode code;
    Bytes expect;  // the first bytes of the target
  } cases[] = {
      // To the text codes, each with its own wrapping.
      {"date to char", SC_DATE, kDate, SC_CHAR, 12, 0, text("03/05/2024", 12)},
      {"date to exact char", SC_DATE, kDate, SC_CHAR, 10, 0, text("03/05/2024", 10)},
      {"date to short char", SC_DATE, kDate, SC_CHAR, 9, -413, {}},
      {"date to cstring", SC_DATE, kDate, SC_CSTRING, 11, 0, text("03/05/2024", 11)},
      {"date to short cstring", SC_DATE, kDate, SC_CSTRING, 10, -413, {}},
      {"date to objname", SC_DATE, kDate, SC_OBJNAME, 11, 0, text("03/05/2024", 11)},
      {"date to varchar", SC_DATE, kDate, SC_VARCHAR, 12, 0, counted("03/05/2024", 12)},
      {"time to char", SC_TIME, kTime, SC_CHAR, 11, 0, text("13:07:09.45", 11)},
      {"stamp to varchar", SC_TIMESTAMP, kStamp, SC_VARCHAR, 24, 0,
       counted("03/05/2024 13:07:09.45", 24)},
      // From the text codes.
      {"char to date", SC_CHAR, text("03/05/2024", 12), SC_DATE, 4, 0, kDate},
      {"cstring to date", SC_CSTRING, text("03/05/2024", 11), SC_DATE, 4, 0, kDate},
      {"objname to date", SC_OBJNAME, text("03/05/2024", 11), SC_DATE, 4, 0, kDate},
      {"varchar to date", SC_VARCHAR, counted("03/05/2024x", 13), SC_DATE, 4, -10002, {}},
      {"varchar count", SC_VARCHAR, counted("03/05/2024", 14), SC_DATE, 4, 0, kDate},
      {"no such day", SC_CHAR, text("02/30/2024", 10), SC_DATE, 4, -10002, {}},
      {"varchar to time", SC_VARCHAR, counted("13:07:09.45", 13), SC_TIME, 4, 0, kTime},
      {"char to stamp", SC_CHAR, text("03/05/2024 13:07:09.45", 22), SC_TIMESTAMP, 8, 0, kStamp},
      // Binary images: the year big-endian; VARBIN with its count.
      {"date to binary", SC_DATE, kDate, SC_BINARY, 6, 0, {0x07, 0xE8, 3, 5, 0, 0}},
      {"date to short binary", SC_DATE, kDate, SC_BINARY, 2, 12106, {0x07, 0xE8}},
      {"binary to date", SC_BINARY, kDateImage, SC_DATE, 4, 0, kDate},
      {"short binary", SC_BINARY, {7, 0xE8, 3}, SC_DATE, 4, -12135, {}},
      {"date to varbin", SC_DATE, kDate, SC_VARBINARY, 6, 0, {4, 0, 0x07, 0xE8, 3, 5}},
      {"date to short varbin", SC_DATE, kDate, SC_VARBINARY, 4, 12106, {2, 0, 0x07, 0xE8}},
      {"varbin to date", SC_VARBINARY, {4, 0, 0x07, 0xE8, 3, 5, 9, 9}, SC_DATE, 4, 0, kDate},
      {"varbin wrong count", SC_VARBINARY, {3, 0, 0x07, 0xE8, 3, 5}, SC_DATE, 4, -12135, {}},
      {"time to binary", SC_TIME, kTime, SC_BINARY, 4, 0, {13, 7, 9, 45}},
      {"binary to time", SC_BINARY, {13, 7, 9, 45}, SC_TIME, 4, 0, kTime},
      {"stamp to binary", SC_TIMESTAMP, kStamp, SC_BINARY, 8, 0, {0x07, 0xE8, 3, 5, 13, 7, 9, 45}},
      {"binary to stamp", SC_BINARY, {0x07, 0xE8, 3, 5, 13, 7, 9, 45}, SC_TIMESTAMP, 8, 0, kStamp},
      // Numbers.
      {"day number", SC_DATE, bridge_date_bytes(2000, 1, 1), SC_SIGNED, 4, 0, bridge_image<std::int32_t>(730120)},
      {"first day", SC_DATE, bridge_date_bytes(1, 1, 1), SC_UNSIGNED, 1, 0, {1}},
      {"day number too wide", SC_DATE, bridge_date_bytes(2000, 1, 1), SC_SIGNED, 2, -413, {}},
      {"from day number", SC_SIGNED, bridge_image<std::int32_t>(730120), SC_DATE, 4, 0, bridge_date_bytes(2000, 1, 1)},
      {"from unsigned", SC_UNSIGNED, bridge_image<std::uint16_t>(1), SC_DATE, 4, 0, bridge_date_bytes(1, 1, 1)},
      {"unsigned as signed", SC_UNSIGNED, bridge_image<std::uint32_t>(0xFFFFFFFF), SC_DATE, 4, -12137, {}},
      {"day zero", SC_SIGNED, bridge_image<std::int32_t>(0), SC_DATE, 4, -12137, {}},
      {"negative day", SC_SIGNED, bridge_image<std::int8_t>(-5), SC_DATE, 4, -12137, {}},
      {"bad integer width", SC_SIGNED, bridge_image<std::int64_t>(1), SC_DATE, 4, -12131, {}},
      {"date as float", SC_DATE, bridge_date_bytes(2000, 1, 1), SC_FLOAT, 8, 0, bridge_image(730120.0)},
      {"float as date", SC_FLOAT, bridge_image(730120.7), SC_DATE, 4, 0, bridge_date_bytes(2000, 1, 1)},
      {"time as seconds", SC_TIME, bridge_time_bytes(10, 30, 15, 50), SC_SIGNED, 4, 0, bridge_image<std::int32_t>(37815)},
      {"time integer width", SC_TIME, kTime, SC_SIGNED, 3, -12130, {}},
      {"time as float", SC_TIME, bridge_time_bytes(10, 30, 15, 50), SC_FLOAT, 8, 0, bridge_image(37815.5)},
      {"time as single", SC_TIME, bridge_time_bytes(10, 30, 15, 50), SC_FLOAT, 4, 0, bridge_image(37815.5f)},
      {"midnight at the end", SC_SIGNED, bridge_image<std::int32_t>(86400), SC_TIME, 4, 0, bridge_time_bytes(24, 0)},
      {"past the day", SC_SIGNED, bridge_image<std::int32_t>(86401), SC_TIME, 4, -12137, {}},
      {"float rounds", SC_FLOAT, bridge_image(3.456), SC_TIME, 4, 0, bridge_time_bytes(0, 0, 3, 46)},
      {"no carry", SC_FLOAT, bridge_image(3.999), SC_TIME, 4, 0, bridge_time_bytes(0, 0, 3, 0)},
      {"stamp as clock", SC_TIMESTAMP, bridge_stamp_bytes(2024, 3, 5, 13, 7, 9, 45), SC_SIGNED, 4, 0,
       bridge_image<std::int32_t>(1709644029)},
      {"clock as stamp", SC_SIGNED, bridge_image<std::int32_t>(1709644029), SC_TIMESTAMP, 8, 0,
       bridge_stamp_bytes(2024, 3, 5, 13, 7, 9)},
      {"before 1900", SC_TIMESTAMP, bridge_stamp_bytes(1899, 12, 31, 23, 0), SC_SIGNED, 4, -12137, {}},
      {"stamp as float", SC_TIMESTAMP, bridge_stamp_bytes(2024, 3, 5, 13, 7, 9), SC_FLOAT, 8, 0,
       bridge_image(63845327229.0)},
      {"float as stamp", SC_FLOAT, bridge_image(63845327229.25), SC_TIMESTAMP, 8, 0,
       bridge_stamp_bytes(2024, 3, 5, 13, 7, 9, 25)},
      {"before day one", SC_FLOAT, bridge_image(86399.0), SC_TIMESTAMP, 8, -12137, {}},
      {"float width", SC_SIGNED, bridge_image<std::int32_t>(1), SC_FLOAT, 2, -12130, {}},
      // Among the three types.
      {"date to stamp", SC_DATE, kDate, SC_TIMESTAMP, 8, 0, bridge_stamp_bytes(2024, 3, 5, 0, 0)},
      {"time to stamp", SC_TIME, kTime, SC_TIMESTAMP, 8, 0, bridge_stamp_bytes(0, 0, 0, 13, 7, 9, 45)},
      {"date part", SC_TIMESTAMP, kStamp, SC_DATE, 4, 0, kDate},
      {"time part", SC_TIMESTAMP, kStamp, SC_TIME, 4, 0, kTime},
      {"same code", SC_DATE, kDate, SC_DATE, 4, 0, kDate},
      {"same code, other length", SC_TIME, kTime, SC_TIME, 8, -12135, {}},
      // Pairs without a routine.
      {"date to boolean", SC_DATE, kDate, SC_BOOLEAN, 1, -12131, {}},
      {"date to time", SC_DATE, kDate, SC_TIME, 4, -12131, {}},
      {"date to decimal", SC_DATE, kDate, SC_DECIMAL, 4, -12131, {}},
      {"unicode to date", SC_UNICODE, {'1', 0, 0, 0}, SC_DATE, 4, -12131, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Converted out = convert(c.target, c.length, c.source, c.data);
    EXPECT_EQ(out.code, c.code);
    // The code must also be stored as the last conversion code, with success overwriting the
    // failure of the row before.
    EXPECT_EQ(last_conversion_code(), c.code);
    // The flag began as 0xEE, so zero proves that it was written, on failing rows as well.
    EXPECT_EQ(out.null, 0);
    // Failing rows leave expect empty, since the target bytes are not specified after an error.
    if (!c.expect.empty()) {
      const auto n = static_cast<std::ptrdiff_t>(c.expect.size());
      EXPECT_EQ(Bytes(out.data.begin(), out.data.begin() + n), c.expect);
    }
  }
}

// Converts a sample of each date type to every code that has a routine and back again. The samples
// carry no hundredths, because an integer target keeps whole seconds and could not give them back.
TEST_F(DateValues, EveryDateCellRoundTrips) {
  const Bytes samples[] = {bridge_time_bytes(10, 30, 15), bridge_date_bytes(2024, 3, 5),
                           bridge_stamp_bytes(2024, 3, 5, 13, 7, 9)};
  // Picks a target length that loses nothing: VARBIN needs two more bytes for its count, the
  // integers take four, and 40 leaves room for the longest default text of 22 characters plus a
  // count or terminator.
  auto width = [](unsigned t, const Bytes& sample) -> std::size_t {
    switch (t) {
      case SC_BINARY: return sample.size();
      case SC_VARBINARY: return sample.size() + 2;
      case SC_TIME: case SC_DATE: case SC_UNSIGNED: case SC_SIGNED: return 4;
      case SC_TIMESTAMP: case SC_FLOAT: return 8;
      default: return 40;  // text
    }
  };
  // Relies on TIME, DATE and TIMESTAMP being the consecutive codes 8, 9 and 10, in the same order
  // as the samples array.
  for (unsigned s = SC_TIME; s <= SC_TIMESTAMP; ++s) {
    const Bytes& sample = samples[s - SC_TIME];
    for (unsigned t = 1; t <= 16; ++t) {
      // An empty cell means the pair has no conversion, so there is nothing to bring back.
      if (!conversion_matrix(s, t)) continue;
      SCOPED_TRACE(testing::Message() << s << " -> " << t);
      const std::size_t w = width(t, sample);
      const Converted there = convert(t, w, s, sample);
      ASSERT_GE(there.code, 0);
      if (t >= SC_TIME && t <= SC_TIMESTAMP) continue;  // the parts lose a half
      // Every remaining target must have a routine in the other direction; adding a one-way cell
      // to the matrix makes this fail.
      ASSERT_NE(conversion_matrix(t, s), nullptr);
      // Cuts off the guard bytes. Left in, they would count towards the source length, and a
      // 4-byte integer would arrive as 8 bytes and be refused.
      const Bytes value(there.data.begin(), there.data.begin() + static_cast<std::ptrdiff_t>(w));
      const Converted back = convert(s, sample.size(), t, value);
      ASSERT_EQ(back.code, 0);
      EXPECT_EQ(Bytes(back.data.begin(), back.data.begin() + static_cast<std::ptrdiff_t>(sample.size())), sample);
    }
  }
}

// DATE to BOOLEAN has no routine and fails with -12131 for a real value, yet a NULL source
// succeeds there too: the null flag settles the result before the missing routine matters.
TEST_F(DateValues, NullSourcesGiveNullTargets) {
  for (unsigned target : {SC_CHAR, SC_BOOLEAN, SC_SIGNED}) {
    const Converted out = convert(target, 12, SC_DATE, bridge_date_bytes(2024, 3, 5), 1);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.null, 1);
    EXPECT_EQ(out.data[0], 0xEE);  // untouched
  }
}

// Ten characters in a 13-byte CHAR leave three fill characters, placed in front when dates are not
// justified left. In the second case 12 bytes leave two, placed behind.
TEST_F(DateValues, CharTargetsFollowTheDateJustification) {
  FormatParameterBlock b = datetime_format_defaults();
  b.justify_dates_left = 0;
  b.fill_char = '*';
  // The conversion reads the running format, not the local block, so each change to b must be set
  // again before it shows.
  set_running_format(b);
  // The last four bytes are the guard bytes, still 0xEE: filling stops at the target length.
  EXPECT_EQ(convert(SC_CHAR, 13, SC_DATE, bridge_date_bytes(2024, 3, 5)).data, text("***03/05/2024\xEE\xEE\xEE\xEE", 17));
  b.justify_dates_left = 1;
  set_running_format(b);
  EXPECT_EQ(convert(SC_CHAR, 12, SC_DATE, bridge_date_bytes(2024, 3, 5)).data, text("03/05/2024**\xEE\xEE\xEE\xEE", 16));
}

// Takes over v and releases the converted record, so the caller must not use v afterwards. A null
// v, left by a failed operation, becomes a text with the raised code; a failed calculation can
// thus be passed straight in and shows its error in the test output.
std::string as_text(ValueRecord* v) {
  if (!v) return "<error " + std::to_string(last_raised_code()) + ">";
  // Length 0 asks for an unsized CHAR, whose length is then taken from the display width.
  v = value_convert(type_word_of(SC_CHAR, 0), v);
  if (!v) return "<error " + std::to_string(last_raised_code()) + ">";
  std::string s(reinterpret_cast<const char*>(v->data()), v->length());
  value_release(v);
  return s;
}

// The caller owns the new record. The tests hand it on to a conversion or an operator and do not
// release it themselves.
ValueRecord* date_value(int y, int m, int d) {
  ValueRecord* v = value_new(type_word_of(SC_DATE, 4));
  date_to_bytes(date_of(y, m, d), v->data());
  return v;
}
ValueRecord* time_value(int h, int mi, int s = 0, int hu = 0) {
  ValueRecord* v = value_new(type_word_of(SC_TIME, 4));
  time_to_bytes(time_of(h, mi, s, hu), v->data());
  return v;
}
ValueRecord* stamp_value(int y, int m, int d, int h, int mi, int s = 0) {
  ValueRecord* v = value_new(type_word_of(SC_TIMESTAMP, 8));
  timestamp_to_bytes(stamp_of(y, m, d, h, mi, s), v->data());
  return v;
}
ValueRecord* varchar(const char* s) { return value_new_string(SC_VARCHAR, s, -1); }

// The display width is the longest text a picture can give, and an unsized CHAR is sized by it.
// The test changes pictures and names and checks that the measures, the widths and the resulting
// texts move together.
TEST_F(DateValues, UnsizedTextTargetsTakeTheDisplayWidth) {
  EXPECT_EQ(type_display_width(type_word_of(SC_DATE, 4)), 10u);
  EXPECT_EQ(type_display_width(type_word_of(SC_TIME, 4)), 11u);
  EXPECT_EQ(type_display_width(type_word_of(SC_TIMESTAMP, 8)), 22u);
  EXPECT_EQ(as_text(date_value(2024, 3, 5)), "03/05/2024");

  FormatParameterBlock b = datetime_format_defaults();
  date_picture_set(b, "DDD D MMM YYYY");
  time_picture_set(b, "H:MM AM");
  // With an empty timestamp picture a timestamp is shown as date, blank and time, so its width is
  // the sum of both parts plus one.
  timestamp_picture_set(b, "");
  set_running_format(b);
  // Longest names: Wednesday and September (9), AM (2).
  EXPECT_EQ(type_display_width(type_word_of(SC_DATE, 4)), 9u + 1 + 2 + 1 + 9 + 1 + 4);
  // H counts two columns although it often prints one digit, because hours 10 to 12 need both.
  EXPECT_EQ(type_display_width(type_word_of(SC_TIME, 4)), 2u + 1 + 2 + 1 + 2);
  EXPECT_EQ(type_display_width(type_word_of(SC_TIMESTAMP, 8)), 27u + 1 + 8);
  EXPECT_EQ(b.date_measure.day_names, 1);
  EXPECT_EQ(b.date_measure.month_names, 1);
  EXPECT_EQ(b.time_measure.am_pm, 1);
  EXPECT_EQ(b.time_has_am_pm, 1);
  // 25 September 2024 is a Wednesday, so this text fills all 27 columns; a width that is too small
  // by one would fail here.
  std::string longest = as_text(date_value(2024, 9, 25));
  EXPECT_EQ(longest, "Wednesday 25 September 2024");
  // Half past midnight prints as 12:30 AM, which uses the full 8 columns of the time: 27 + 1 + 8 =
  // 36.
  EXPECT_EQ(as_text(stamp_value(2024, 9, 25, 0, 30)), "Wednesday 25 September 2024 12:30 AM");

  // Without day names DDD is the day of the year: the measure follows.
  ASSERT_TRUE(day_names_set(b, ""));
  // The names setter changes the local block and its measures; the conversions see them only after
  // this call.
  set_running_format(b);
  EXPECT_EQ(b.date_measure.day_names, 0);
  EXPECT_EQ(type_display_width(type_word_of(SC_DATE, 4)), 3u + 1 + 2 + 1 + 9 + 1 + 4);
  // In the leap year 2024 August ends on day 244, so 25 September is day 244 + 25 = 269.
  EXPECT_EQ(as_text(date_value(2024, 9, 25)), "269 25 September 2024");
}

// Loads the format through a settings source that answers one item. The other items return nullopt
// and keep their defaults.
TEST_F(DateValues, EightDigitDatesWithTheDatePictureItem) {
  struct Items : SettingsSource {
    std::optional<std::string> env_text(int item) const override {
      if (item == kItemDatePicture) return "DDMMYYYY";
      return std::nullopt;
    }
  };
  set_running_format(datetime_format_load(Items{}));
  ValueRecord* d = value_convert(type_word_of(SC_DATE, 4), varchar("05032024"));
  ASSERT_NE(d, nullptr) << last_raised_code();
  // Read the record before the next check, since as_text takes it over.
  EXPECT_EQ(date_from_bytes(d->data()), date_of(2024, 3, 5));
  EXPECT_EQ(as_text(d), "05032024");
  // A quoted literal compared with a date column balances to DATE.
  const OperatorWord eq = make_operator(2, kComparison, 3);
  ValueRecord* same = literal_binary_op(eq, date_value(2024, 3, 5), varchar("05032024"));
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->data()[0], kTrue);
  value_release(same);
  // The text has the right shape but names 31 February, so the day is checked against its month
  // and the conversion returns null with the raised code set.
  EXPECT_EQ(value_convert(type_word_of(SC_DATE, 4), varchar("31022024")), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidDateTimeLiteral);
}

// Within the arithmetic group code 1 adds and code 2 subtracts; in the comparison group 1 is
// greater, 2 less and 3 equal.
const OperatorWord kAdd = make_operator(2, kArithmetic, 1);
const OperatorWord kSub = make_operator(2, kArithmetic, 2);

// Takes over v, checks that it is a DATE and releases it after decoding. EXPECT does not stop the
// function, so the null test must stay in front of the first access. The time and timestamp
// versions below work the same way.
DateTimeRecord date_result(ValueRecord* v) {
  EXPECT_NE(v, nullptr) << last_raised_code();
  if (!v) return {};
  EXPECT_EQ(v->storage(), SC_DATE);
  const DateTimeRecord r = date_from_bytes(v->data());
  value_release(v);
  return r;
}
DateTimeRecord time_result(ValueRecord* v) {
  EXPECT_NE(v, nullptr) << last_raised_code();
  if (!v) return {};
  EXPECT_EQ(v->storage(), SC_TIME);
  const DateTimeRecord r = time_from_bytes(v->data());
  value_release(v);
  return r;
}
DateTimeRecord stamp_result(ValueRecord* v) {
  EXPECT_NE(v, nullptr) << last_raised_code();
  if (!v) return {};
  EXPECT_EQ(v->storage(), SC_TIMESTAMP);
  const DateTimeRecord r = timestamp_from_bytes(v->data());
  value_release(v);
  return r;
}
// The difference of two date values must be a 4-byte SIGNED. A failed operation gives -1 besides
// the reported failure.
std::int64_t number(ValueRecord* v) {
  EXPECT_NE(v, nullptr) << last_raised_code();
  if (!v) return -1;
  EXPECT_EQ(v->type, type_word_of(SC_SIGNED, 4));
  const std::int64_t n = value_get_integer(v);
  value_release(v);
  return n;
}

// The unit follows the left operand: days for a DATE, seconds for a TIME or a TIMESTAMP. Each
// result helper releases the record it receives.
TEST_F(DateValues, DateArithmetic) {
  EXPECT_EQ(date_result(literal_binary_op(kAdd, date_value(2024, 2, 28), value_new_signed(2))),
            date_of(2024, 3, 1));
  EXPECT_EQ(date_result(literal_binary_op(kAdd, date_value(2024, 3, 1), value_new_signed(-1, 2))),
            date_of(2024, 2, 29));
  // The right operand becomes a SIGNED: 1.9 days is one day.
  EXPECT_EQ(date_result(literal_binary_op(kAdd, date_value(2024, 3, 5), value_new_float(1.9))),
            date_of(2024, 3, 6));
  EXPECT_EQ(number(literal_binary_op(kSub, date_value(2024, 3, 1), date_value(2024, 2, 28))), 2);
  // From 2000 to 2024 there are 24 * 365 = 8760 days plus 6 leap days; the sign is negative
  // because the earlier date stands on the left.
  EXPECT_EQ(number(literal_binary_op(kSub, date_value(2000, 1, 1), date_value(2024, 1, 1))), -8766);

  // 24:00 is a valid time and the last one. One second more is an error and does not wrap round to
  // 00:00.
  EXPECT_EQ(time_result(literal_binary_op(kAdd, time_value(23, 59, 59), value_new_signed(1))),
            time_of(24, 0));
  EXPECT_EQ(literal_binary_op(kAdd, time_value(23, 59, 59), value_new_signed(2)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kDateTimeOutOfRange);
  EXPECT_EQ(number(literal_binary_op(kSub, time_value(10, 0), time_value(9, 59, 30))), 30);

  EXPECT_EQ(stamp_result(literal_binary_op(kAdd, stamp_value(2024, 12, 31, 23, 0), value_new_signed(7200))),
            stamp_of(2025, 1, 1, 1, 0));
  // Timestamp arithmetic goes no further back than 1900, the same limit as the conversion to
  // SIGNED.
  EXPECT_EQ(literal_binary_op(kAdd, stamp_value(1899, 12, 31, 23, 0), value_new_signed(1)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kDateTimeOutOfRange);
  // More seconds than the 4-byte result holds is an error, not a wrapped number.
  EXPECT_EQ(literal_binary_op(kSub, stamp_value(2040, 1, 1, 0, 0), stamp_value(1901, 1, 1, 0, 0)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kDateCalculation);

  // A NULL operand gives a NULL result.
  ValueRecord* null_days = value_new_null(type_word_of(SC_SIGNED, 4));
  ValueRecord* nothing = literal_binary_op(kAdd, date_value(2024, 3, 5), null_days);
  // A NULL result is a real record with its null flag set, unlike an error, which returns nullptr.
  // It has to be released like any other.
  ASSERT_NE(nothing, nullptr);
  EXPECT_NE(nothing->null, 0);
  value_release(nothing);
}

// Timestamp arithmetic counts elapsed seconds in the local zone, so results differ from plain
// calendar arithmetic on the two days when the clocks change.
TEST_F(DateValues, TimestampsAcrossDaylightSavingInRome) {
  // Must follow SetUp, which has set UTC.
  use_zone("Europe/Rome");
  // 31 March 2024: 02:00 becomes 03:00; 27 October 2024: 03:00 becomes 02:00.
  EXPECT_EQ(stamp_result(literal_binary_op(kAdd, stamp_value(2024, 3, 31, 1, 30), value_new_signed(3600))),
            stamp_of(2024, 3, 31, 3, 30));
  EXPECT_EQ(number(literal_binary_op(kSub, stamp_value(2024, 3, 31, 3, 30), stamp_value(2024, 3, 31, 1, 30))),
            3600);
  EXPECT_EQ(number(literal_binary_op(kSub, stamp_value(2024, 4, 1, 0, 0), stamp_value(2024, 3, 31, 0, 0))),
            23 * 3600);
  // The day has 25 hours, so 86400 seconds after its midnight is 23:00 on the same date.
  EXPECT_EQ(stamp_result(literal_binary_op(kAdd, stamp_value(2024, 10, 27, 0, 0), value_new_signed(86400))),
            stamp_of(2024, 10, 27, 23, 0));
  EXPECT_EQ(number(literal_binary_op(kSub, stamp_value(2024, 10, 28, 0, 0), stamp_value(2024, 10, 27, 0, 0))),
            25 * 3600);
  // Converting to and from the clock uses the same local time.
  ValueRecord* clock = value_convert(type_word_of(SC_SIGNED, 4), stamp_value(2024, 7, 1, 12, 0));
  // The integer has to be read first, as the next conversion takes over the record.
  EXPECT_EQ(value_get_integer(clock), 1719828000);  // 10:00 UTC in summer time
  EXPECT_EQ(stamp_result(value_convert(type_word_of(SC_TIMESTAMP, 8), clock)), stamp_of(2024, 7, 1, 12, 0));
}

TEST_F(DateValues, Comparisons) {
  const OperatorWord gt = make_operator(2, kComparison, 1);
  const OperatorWord lt = make_operator(2, kComparison, 2);
  const OperatorWord eq = make_operator(2, kComparison, 3);
  // Returns the first data byte of the result and releases it. A failed comparison gives -1, which
  // no byte can equal, so it is never mistaken for true or false.
  auto truth = [](ValueRecord* v) {
    EXPECT_NE(v, nullptr) << last_raised_code();
    if (!v) return -1;
    const int t = v->data()[0];
    value_release(v);
    return t;
  };
  // The larger month and day stand on the side of the smaller year, so a comparison that does not
  // weigh the year first fails here and in the next check.
  EXPECT_EQ(truth(literal_binary_op(lt, date_value(2023, 12, 31), date_value(2024, 1, 1))), kTrue);
  EXPECT_EQ(truth(literal_binary_op(gt, date_value(2300, 1, 1), date_value(2024, 12, 31))), kTrue);
  EXPECT_EQ(truth(literal_binary_op(eq, date_value(2024, 3, 5), date_value(2024, 3, 5))), kTrue);
  // 09:59:59.99 has the larger minutes, seconds and hundredths but the smaller hour, and the hour
  // must decide.
  EXPECT_EQ(truth(literal_binary_op(lt, time_value(9, 59, 59, 99), time_value(10, 0))), kTrue);
  EXPECT_EQ(truth(literal_binary_op(gt, stamp_value(2024, 3, 5, 0, 0, 1), stamp_value(2024, 3, 5, 0, 0))), kTrue);
  // A date against a timestamp compares as timestamps.
  EXPECT_EQ(truth(literal_binary_op(lt, date_value(2024, 3, 5), stamp_value(2024, 3, 5, 0, 0, 1))), kTrue);
  // A text operand is read with the date picture.
  EXPECT_EQ(truth(literal_binary_op(eq, varchar("03/05/2024"), date_value(2024, 3, 5))), kTrue);
  // Unreadable text makes the comparison fail with an error; it does not count as unequal.
  EXPECT_EQ(literal_binary_op(eq, varchar("not a date"), date_value(2024, 3, 5)), nullptr);
  EXPECT_EQ(last_raised_code(), err::kInvalidDateTimeLiteral);
}

}  // namespace
}  // namespace brenvox
