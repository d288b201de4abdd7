/*
 * Calls the conversion routines directly, without the matrix, and checks the code, length and
 * bytes they produce. Each test builds a source value as raw bytes, passes it through run and
 * decodes the target buffer again. The operand sizes matter as much as the values, because the
 * routines tell integer and float widths apart by length alone. Text conversions also depend on
 * the running format block, and clock conversions on the time zone in force.
 */
#include "engine/datetime/convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/datetime/storage.h"
#include "engine/datetime/tests/fixture.h"

namespace brenvox {
namespace {

class Conversions : public DateTimeTest {};

// The length goes in as the target's capacity and comes back as the length the routine reports.
struct Result {
  int code;
  std::uint32_t length;
  std::vector<std::uint8_t> bytes;
};

Result run(ConversionRoutine f, std::uint32_t capacity, const std::vector<std::uint8_t>& source) {
  // One byte more than the capacity is allocated and all are filled with 0xEE, so a write just
  // past the target, or a byte left untouched, can be seen.
  Result r{0, capacity, std::vector<std::uint8_t>(static_cast<std::size_t>(capacity) + 1, 0xEE)};
  r.code = f(&r.length, 0, r.bytes.data(), static_cast<std::uint32_t>(source.size()), 0,
             source.data());
  return r;
}

template <typename T>
std::vector<std::uint8_t> image(T v) {
  std::vector<std::uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return b;
}

template <typename T>
T value_of(const Result& r) {
  T v;
  std::memcpy(&v, r.bytes.data(), sizeof v);
  return v;
}

// Storage form, with the year in host order; the binary image form has it big-endian.
std::vector<std::uint8_t> date_bytes(const DateTimeRecord& d) {
  std::vector<std::uint8_t> b(4);
  date_to_bytes(d, b.data());
  return b;
}
std::vector<std::uint8_t> time_bytes(const DateTimeRecord& t) {
  std::vector<std::uint8_t> b(4);
  time_to_bytes(t, b.data());
  return b;
}
std::vector<std::uint8_t> stamp_bytes(const DateTimeRecord& ts) {
  std::vector<std::uint8_t> b(8);
  timestamp_to_bytes(ts, b.data());
  return b;
}
std::vector<std::uint8_t> text_bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST_F(Conversions, DatesAsDayNumbers) {
  EXPECT_EQ(value_of<std::int32_t>(run(date_to_day_number, 4, date_bytes(date_of(1, 1, 1)))), 1);
  EXPECT_EQ(value_of<std::int32_t>(run(date_to_day_number, 4, date_bytes(date_of(2000, 1, 1)))),
            730120);
  // The capacity selects the integer width: two bytes here give a 16-bit result.
  EXPECT_EQ(value_of<std::int16_t>(run(date_to_day_number, 2, date_bytes(date_of(1, 1, 31)))), 31);
  const Result back = run(date_from_day_number, 4, image<std::int32_t>(730120));
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(back.length, 4);
  EXPECT_EQ(date_from_bytes(back.bytes.data()), date_of(2000, 1, 1));
  // Day numbers start at 1, so 0 and -5 are refused. Three bytes are no integer width for a
  // source, nor are eight accepted as an integer target.
  struct Failure {
    ConversionRoutine f;
    std::int32_t capacity;
    std::vector<std::uint8_t> source;
    int code;
  } failures[] = {
      {date_from_day_number, 4, image<std::int32_t>(0), -12137},
      {date_from_day_number, 4, image<std::int32_t>(-5), -12137},
      {date_from_day_number, 4, std::vector<std::uint8_t>(3), -12131},
      {date_from_day_number, 4, image<std::int32_t>(2147483647), -10002},  // past year 65535
      {date_to_day_number, 8, date_bytes(date_of(2000, 1, 1)), -12130},
  };
  for (const Failure& f : failures) {
    const Result r = run(f.f, f.capacity, f.source);
    EXPECT_EQ(r.code, f.code);
    // These failures report a length of 0, unlike a timestamp target that is too small, which
    // reports the length needed.
    EXPECT_EQ(r.length, 0);
  }
  // The top bit of this 16-bit value is set, so reading it as signed would give -25536 and a
  // refusal instead of a date in year 110.
  const Result from_unsigned = run(date_from_unsigned, 4, image<std::uint16_t>(40000));
  EXPECT_EQ(from_unsigned.code, 0);
  EXPECT_EQ(date_from_bytes(from_unsigned.bytes.data()), date_of(110, 7, 8));
}

TEST_F(Conversions, TimesAsSeconds) {
  const auto t = time_bytes(time_of(10, 30, 15, 50));
  // 10 * 3600 + 30 * 60 + 15 = 37815. The integer drops the 50 hundredths, while the floats keep
  // them as .5.
  EXPECT_EQ(value_of<std::int32_t>(run(time_to_seconds, 4, t)), 37815);
  EXPECT_EQ(value_of<double>(run(time_to_float, 8, t)), 37815.5);
  EXPECT_EQ(value_of<float>(run(time_to_float, 4, t)), 37815.5f);
  // 86400 becomes 24:00 rather than 0:00, which makes it the largest value accepted.
  const Result midnight = run(time_from_seconds, 4, image<std::int32_t>(86400));
  EXPECT_EQ(midnight.code, 0);
  EXPECT_EQ(time_from_bytes(midnight.bytes.data()), time_of(24, 0));
  EXPECT_EQ(run(time_from_seconds, 4, image<std::int32_t>(86401)).code, err::kDateTimeOutOfRange);
  EXPECT_EQ(run(time_from_seconds, 4, image<std::int32_t>(-1)).code, err::kDateTimeOutOfRange);
  EXPECT_EQ(run(time_to_seconds, 4, time_bytes(time_of(25, 0))).code, err::kDateTimeOutOfRange);
  EXPECT_EQ(run(time_to_float, 2, t).code, err::kInvalidFloatLiteral);
  // As a signed byte 200 would be -56 and out of range; unsigned it is 3 minutes 20 seconds.
  const Result u = run(time_from_unsigned, 4, image<std::uint8_t>(200));
  EXPECT_EQ(time_from_bytes(u.bytes.data()), time_of(0, 3, 20));
}

TEST_F(Conversions, FloatsToTimesRoundToTheHundredth) {
  struct Case {
    double x;
    DateTimeRecord time;
  } cases[] = {
      {3.999, time_of(0, 0, 3, 0)},  // the rounded fraction does not carry
      {3.456, time_of(0, 0, 3, 46)},
      {37815.5, time_of(10, 30, 15, 50)},
      {86400.0, time_of(24, 0)},
  };
  for (const Case& c : cases) {
    const Result r = run(time_from_float, 4, image<double>(c.x));
    EXPECT_EQ(r.code, 0) << c.x;
    EXPECT_EQ(time_from_bytes(r.bytes.data()), c.time) << c.x;
  }
  // Negative fractions are refused, not cut to 0, and the upper limit is exact: half a second past
  // 24:00 is too much.
  EXPECT_EQ(run(time_from_float, 4, image<double>(-0.5)).code, err::kDateTimeOutOfRange);
  EXPECT_EQ(run(time_from_float, 4, image<double>(86400.5)).code, err::kDateTimeOutOfRange);
  // A NaN compares false with any bound, so a range check has to be written in a way that still
  // rejects it.
  EXPECT_EQ(run(time_from_float, 4, image<double>(0.0 / 0.0)).code, err::kDateTimeOutOfRange);
  EXPECT_EQ(run(time_from_float, 4, std::vector<std::uint8_t>(2)).code, err::kInvalidFloatLiteral);
}

TEST_F(Conversions, DatesAndTimestampsAsFloats) {
  EXPECT_EQ(value_of<double>(run(date_to_float, 8, date_bytes(date_of(2000, 1, 1)))), 730120.0);
  const auto ts = stamp_bytes(stamp_of(2000, 1, 1, 10, 30, 15, 50));
  // A timestamp as a float is the day number times 86400 plus the seconds of the day. A double
  // still resolves hundredths at this size, which the way back below relies on.
  EXPECT_EQ(value_of<double>(run(timestamp_to_float, 8, ts)), 730120.0 * 86400 + 37815.5);
  const Result back = run(timestamp_from_float, 8, image<double>(730120.0 * 86400 + 37815.5));
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(timestamp_from_bytes(back.bytes.data()), stamp_of(2000, 1, 1, 10, 30, 15, 50));
  // The fraction of a day is cut off, not rounded up to the next date. A float holds 730120.75
  // exactly, so the test does not hinge on rounding.
  const Result d = run(date_from_float, 4, image<float>(730120.75f));
  EXPECT_EQ(date_from_bytes(d.bytes.data()), date_of(2000, 1, 1));
  // Cutting the fraction leaves day 0, which is below the first day.
  EXPECT_EQ(run(date_from_float, 4, image<double>(0.5)).code, err::kDateTimeOutOfRange);
  // One second short of a full day, so the day number would be 0.
  EXPECT_EQ(run(timestamp_from_float, 8, image<double>(86399.0)).code, err::kDateTimeOutOfRange);
  EXPECT_EQ(run(date_to_float, 16, date_bytes(date_of(2000, 1, 1))).code, err::kInvalidFloatLiteral);
}

TEST_F(Conversions, TimestampsThroughTheLocalClock) {
  const auto ts = stamp_bytes(stamp_of(2024, 3, 5, 13, 7, 9, 45));
  const Result clock = run(timestamp_to_clock, 4, ts);
  EXPECT_EQ(clock.code, 0);
  // Seconds since 1970 in UTC, so this value holds only while the fixture's zone has no offset
  // from UTC.
  EXPECT_EQ(value_of<std::int32_t>(clock), 1709644029);
  const Result back = run(timestamp_from_clock, 8, image<std::int32_t>(1709644029));
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(back.length, 8);
  // The 45 hundredths are gone, as the clock value counts whole seconds.
  EXPECT_EQ(timestamp_from_bytes(back.bytes.data()), stamp_of(2024, 3, 5, 13, 7, 9));
  EXPECT_EQ(run(timestamp_to_clock, 4, stamp_bytes(stamp_of(1899, 12, 31, 23, 0))).code, err::kDateTimeOutOfRange);
  // Neither three bytes as a target nor, below, eight bytes as a source is an accepted width for a
  // clock value.
  EXPECT_EQ(run(timestamp_to_clock, 3, ts).code, err::kIllegalTypeInConversion);
  EXPECT_EQ(run(timestamp_from_clock, 8, std::vector<std::uint8_t>(8)).code, err::kIllegalConversion);
  use_zone("Europe/Rome");
  // Rome is two hours ahead of UTC in July, so local noon is 10:00 UTC.
  EXPECT_EQ(value_of<std::int32_t>(run(timestamp_to_clock, 4,
                                       stamp_bytes(stamp_of(2024, 7, 1, 12, 0)))),
            1719828000);
}

TEST_F(Conversions, AmongTheThreeTypes) {
  const Result ts = run(date_to_timestamp, 8, date_bytes(date_of(2024, 3, 5)));
  EXPECT_EQ(timestamp_from_bytes(ts.bytes.data()), stamp_of(2024, 3, 5, 0, 0));
  const Result from_time = run(time_to_timestamp, 8, time_bytes(time_of(13, 7, 9, 45)));
  // The date half stays zero, so the result equals a record holding only a time; no current date
  // is filled in.
  EXPECT_EQ(timestamp_from_bytes(from_time.bytes.data()), time_of(13, 7, 9, 45));
  const auto stamp = stamp_bytes(stamp_of(2024, 3, 5, 13, 7, 9, 45));
  EXPECT_EQ(time_from_bytes(run(timestamp_time_part, 4, stamp).bytes.data()),
            time_of(13, 7, 9, 45));
  EXPECT_EQ(date_from_bytes(run(timestamp_date_part, 4, stamp).bytes.data()),
            date_of(2024, 3, 5));
  const Result small = run(date_to_timestamp, 4, date_bytes(date_of(2024, 3, 5)));
  EXPECT_EQ(small.code, err::kIllegalTypeInConversion);
  // The length tells the caller how many bytes the timestamp needs, even though the call failed.
  EXPECT_EQ(small.length, 8);
  EXPECT_EQ(small.bytes[4], 0xEE);  // nothing written past the capacity
}

TEST_F(Conversions, BinaryImagesCarryTheYearBigEndian) {
  const DateTimeRecord ts = stamp_of(2024, 3, 5, 13, 7, 9, 45);
  const Result image = run(timestamp_to_image, 10, stamp_bytes(ts));
  EXPECT_EQ(image.code, 0);
  EXPECT_EQ(image.length, 8);
  // 2024 is 0x07E8, high byte first on any host.
  EXPECT_EQ(image.bytes[0], 0x07);
  EXPECT_EQ(image.bytes[1], 0xE8);
  EXPECT_EQ(image.bytes[8], 0);  // the rest of the target is zeroed
  // The buffer holds the ten bytes of capacity and the guard byte, so only the first eight are
  // passed on as the image.
  const Result back = run(timestamp_from_image, 8, {image.bytes.begin(), image.bytes.begin() + 8});
  EXPECT_EQ(back.code, 0);
  EXPECT_EQ(timestamp_from_bytes(back.bytes.data()), ts);
  const Result date_image = run(date_to_image, 4, date_bytes(date_of(2024, 3, 5)));
  const Result date =
      run(date_from_image, 4, {date_image.bytes.begin(), date_image.bytes.begin() + 4});
  EXPECT_EQ(date_from_bytes(date.bytes.data()), date_of(2024, 3, 5));

  const Result cut = run(date_to_image, 2, date_bytes(date_of(2024, 3, 5)));
  // A target shorter than the image gets a code of its own, and the guard byte after its two bytes
  // must stay untouched.
  EXPECT_EQ(cut.code, 12106);
  EXPECT_EQ(cut.bytes[2], 0xEE);
  // The image must have the exact size of the type, and below the target must too: eight bytes are
  // refused for a date.
  EXPECT_EQ(run(date_from_image, 4, std::vector<std::uint8_t>(3)).code, err::kBinarySizeIncorrect);
  EXPECT_EQ(run(date_from_image, 8, std::vector<std::uint8_t>(8)).code, err::kIllegalTypeInConversion);
}

TEST_F(Conversions, TextThroughTheRunningSettings) {
  const auto d = date_bytes(date_of(2024, 3, 5));
  // Eleven bytes leave room for a zero byte after the ten characters. The length does not count
  // it, but the comparison below reads up to it.
  const Result text = run(date_to_text, 11, d);
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.length, 10);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.bytes.data())), "03/05/2024");
  const Result exact = run(date_to_text, 10, d);
  EXPECT_EQ(exact.code, 0);
  EXPECT_EQ(exact.bytes[10], 0xEE);  // no room for the zero byte: none written
  // One byte short of the text: the call fails as a whole with length 0 instead of delivering a
  // cut date.
  const Result small = run(date_to_text, 9, d);
  EXPECT_EQ(small.code, err::kSizeOverflowInConversion);
  EXPECT_EQ(small.length, 0);

  // The routines take no settings argument, so a picture takes effect only after
  // set_running_format.
  FormatParameterBlock b = datetime_format_defaults();
  date_picture_set(b, "DDMMYYYY");
  set_running_format(b);
  const Result parsed = run(date_parse, 4, text_bytes("05032024"));
  EXPECT_EQ(parsed.code, 0);
  EXPECT_EQ(parsed.length, 4);
  EXPECT_EQ(date_from_bytes(parsed.bytes.data()), date_of(2024, 3, 5));
  // Day 32 and month 13 fit the picture's digits but not the calendar.
  const Result bad = run(date_parse, 4, text_bytes("32132024"));
  EXPECT_EQ(bad.code, err::kInvalidDateTimeLiteral);
  EXPECT_EQ(bad.length, 0);

  const Result time = run(time_parse, 4, text_bytes("13:07:09.45"));
  EXPECT_EQ(time_from_bytes(time.bytes.data()), time_of(13, 7, 9, 45));
  EXPECT_EQ(run(time_parse, 4, text_bytes("13:07:61")).code, err::kInvalidDateTimeLiteral);
  // Still read month first: the changed date picture has no effect on timestamps here.
  const Result stamp = run(timestamp_parse, 8, text_bytes("03/05/2024 13:07:09.45"));
  EXPECT_EQ(timestamp_from_bytes(stamp.bytes.data()), stamp_of(2024, 3, 5, 13, 7, 9, 45));
  const Result stamp_text = run(timestamp_to_text, 30, stamp_bytes(stamp_of(2024, 3, 5, 13, 7)));
  // The capacity of 30 exceeds the 22 characters, which leaves room for the zero byte that ends
  // the string.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stamp_text.bytes.data())),
            "03/05/2024 13:07:00.00");
  const Result time_text = run(time_to_text, 12, time_bytes(time_of(9, 5)));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(time_text.bytes.data())), "09:05:00.00");
}

}  // namespace
}  // namespace brenvox
