/*
 * Checks adding to and subtracting dates, times and timestamps, along with the conversion code
 * each call leaves behind. The code is shared state outside the results, so tests set it to 1
 * before a call that should succeed; finding 0 afterwards proves that the routine cleared it. On a
 * range failure the add routines are expected to return their first operand unchanged.
 */
#include "engine/datetime/arithmetic.h"

#include <gtest/gtest.h>

#include "engine/base/error_codes.h"
#include "engine/datetime/calendar.h"
#include "engine/datetime/tests/fixture.h"
#include "engine/values/calc_state.h"

namespace brenvox {
namespace {

class Arithmetic : public DateTimeTest {};

TEST_F(Arithmetic, Dates) {
  set_last_conversion_code(1);
  // 2024 is a leap year, so two days after 28 February is 1 March, with the 29th between.
  EXPECT_EQ(date_add_days(date_of(2024, 2, 28), 2), date_of(2024, 3, 1));
  EXPECT_EQ(last_conversion_code(), 0);
  EXPECT_EQ(date_add_days(date_of(2024, 3, 1), -1), date_of(2024, 2, 29));
  // The result is the first date minus the second, hence the negative value when the earlier date
  // comes first below.
  EXPECT_EQ(date_diff_days(date_of(2024, 3, 1), date_of(2024, 2, 28)), 2);
  EXPECT_EQ(last_conversion_code(), 0);
  EXPECT_EQ(date_diff_days(date_of(2023, 1, 1), date_of(2024, 1, 1)), -365);
}

TEST_F(Arithmetic, Times) {
  set_last_conversion_code(1);
  // 24:00 is a valid end of day, but one second more is out of range.
  EXPECT_EQ(time_add_seconds(time_of(23, 59, 59), 1), time_of(24, 0));
  EXPECT_EQ(last_conversion_code(), 0);
  EXPECT_EQ(time_add_seconds(time_of(23, 59, 59), 2), time_of(23, 59, 59));
  EXPECT_EQ(last_conversion_code(), err::kDateTimeOutOfRange);
  // The hundredths are dropped: 5.50 seconds less 5 gives 0, not 0.50.
  EXPECT_EQ(time_add_seconds(time_of(0, 0, 5, 50), -5), time_of(0, 0));
  EXPECT_EQ(last_conversion_code(), 0);
  EXPECT_EQ(time_add_seconds(time_of(0, 0, 5), -6), time_of(0, 0, 5));
  EXPECT_EQ(last_conversion_code(), err::kDateTimeOutOfRange);
  // An invalid operand is reported even when nothing is added to it.
  time_add_seconds(time_of(25, 0), 0);
  EXPECT_EQ(last_conversion_code(), err::kDateTimeOutOfRange);
  EXPECT_EQ(time_diff_seconds(time_of(10, 0), time_of(9, 59, 30)), 30);
  EXPECT_EQ(last_conversion_code(), 0);
  time_diff_seconds(time_of(10, 0), time_of(9, 60));
  EXPECT_EQ(last_conversion_code(), err::kDateTimeOutOfRange);
}

TEST_F(Arithmetic, TimestampsInUtc) {
  set_last_conversion_code(1);
  // The 99 hundredths do not carry into the sum: 30 + 45 seconds passes midnight by 15.
  EXPECT_EQ(timestamp_add_seconds(stamp_of(2024, 12, 31, 23, 59, 30, 99), 45),
            stamp_of(2025, 1, 1, 0, 0, 15));
  EXPECT_EQ(last_conversion_code(), 0);
  EXPECT_EQ(timestamp_diff_seconds(stamp_of(2024, 3, 1, 0, 0), stamp_of(2024, 2, 28, 0, 0)),
            2 * 86400);
  const DateTimeRecord old = stamp_of(1899, 12, 31, 23, 0);
  EXPECT_EQ(timestamp_add_seconds(old, 10), old);
  EXPECT_EQ(last_conversion_code(), err::kDateTimeOutOfRange);
  timestamp_diff_seconds(stamp_of(2024, 1, 1, 0, 0), old);
  EXPECT_EQ(last_conversion_code(), err::kDateTimeOutOfRange);
}

// Seconds are real seconds: across a change of daylight saving time the
// wall clock moves by one hour more or less.
TEST_F(Arithmetic, TimestampsAcrossDaylightSavingInRome) {
  // In 2024 Rome's clocks skip from 02:00 to 03:00 on 31 March and fall back from 03:00 to 02:00
  // on 27 October. So 01:30 plus 3600 seconds reads 03:30 in March, and 00:30 plus three hours
  // reads 02:30 in October, the second time that hour is shown.
  use_zone("Europe/Rome");
  struct Add {
    DateTimeRecord from;
    std::int64_t seconds;
    DateTimeRecord to;
  } adds[] = {
      {stamp_of(2024, 3, 31, 1, 30), 3600, stamp_of(2024, 3, 31, 3, 30)},
      {stamp_of(2024, 3, 30, 12, 0), 86400, stamp_of(2024, 3, 31, 13, 0)},
      {stamp_of(2024, 3, 31, 3, 0), -1, stamp_of(2024, 3, 31, 1, 59, 59)},
      {stamp_of(2024, 10, 26, 12, 0), 86400, stamp_of(2024, 10, 27, 11, 0)},
      {stamp_of(2024, 10, 27, 0, 30), 3 * 3600, stamp_of(2024, 10, 27, 2, 30)},
  };
  for (const Add& a : adds) {
    set_last_conversion_code(1);
    EXPECT_EQ(timestamp_add_seconds(a.from, a.seconds), a.to) << a.seconds;
    EXPECT_EQ(last_conversion_code(), 0);
  }
  set_last_conversion_code(1);
  EXPECT_EQ(timestamp_diff_seconds(stamp_of(2024, 3, 31, 3, 30), stamp_of(2024, 3, 31, 1, 30)),
            3600);
  // Midnight to 04:00 spans five real hours because the hour from 02:00 runs twice; the March day
  // below has only 23.
  EXPECT_EQ(timestamp_diff_seconds(stamp_of(2024, 10, 27, 4, 0), stamp_of(2024, 10, 27, 0, 0)),
            5 * 3600);
  EXPECT_EQ(timestamp_diff_seconds(stamp_of(2024, 4, 1, 0, 0), stamp_of(2024, 3, 31, 0, 0)),
            23 * 3600);
  EXPECT_EQ(last_conversion_code(), 0);
}

}  // namespace
}  // namespace brenvox
