/*
 * Checks the calendar arithmetic against a plain day-by-day count and against fixed dates at the
 * edges of its rules. The tests cover day numbers in both directions, validity, weekdays, days of
 * the year and moving a date by days.
 */
#include "engine/datetime/calendar.h"

#include <gtest/gtest.h>

#include "engine/datetime/tests/fixture.h"

namespace brenvox {
namespace {

TEST(Calendar, DayNumberRoundTripsEveryDayOfYearsOneTo9999) {
  // Counted independently of the code under test, starting with 1 for 1 January of year 1, so a
  // gap or a repeated day shows at once.
  std::int64_t expected = 1;
  for (int y = 1; y <= 9999; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= month_length(y, m); ++d, ++expected) {
        const std::int64_t jdn = date_to_jdn(y, m, d);
        ASSERT_EQ(jdn - kDayNumberOffset, expected) << y << '-' << m << '-' << d;
        DateTimeRecord back;
        date_from_jdn(back, jdn);
        ASSERT_EQ(back, date_of(y, m, d)) << jdn;
      }
    }
  }
  // The counter has already moved one past the last day.
  EXPECT_EQ(expected - 1, 3652059);  // days in 1..9999
}

TEST(Calendar, KnownDayNumbers) {
  EXPECT_EQ(date_to_jdn(1, 1, 1), 1721426);
  EXPECT_EQ(date_to_jdn(2000, 1, 1) - kDayNumberOffset, 730120);
  EXPECT_EQ(date_to_jdn(1970, 1, 1), 2440588);
}

TEST(Calendar, Validity) {
  struct Case {
    int y, m, d;
    bool valid;
  } cases[] = {
      {2024, 2, 29, true}, {2023, 2, 29, false}, {1900, 2, 29, false}, {2000, 2, 29, true},
      {0, 2, 29, true},    {2024, 4, 31, false}, {2024, 13, 1, false}, {2024, 0, 1, false},
      {2024, 1, 0, false}, {65535, 12, 31, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(date_is_valid(date_of(c.y, c.m, c.d)), c.valid) << c.y << '-' << c.m << '-' << c.d;
}

TEST(Calendar, WeekdayDayOfYearAndPlusDays) {
  // Weekdays run from 1 for Monday to 7 for Sunday.
  EXPECT_EQ(date_weekday(date_of(2024, 1, 1)), 1);
  EXPECT_EQ(date_weekday(date_of(2024, 3, 5)), 2);
  EXPECT_EQ(date_weekday(date_of(2024, 3, 10)), 7);
  EXPECT_EQ(date_day_of_year(date_of(2024, 12, 31)), 366);
  EXPECT_EQ(date_day_of_year(date_of(2023, 12, 31)), 365);
  DateTimeRecord d = date_of(2024, 2, 28);
  date_plus_days(d, 2);
  EXPECT_EQ(d, date_of(2024, 3, 1));
  // Starts from the 1 March 2024 reached above; the 366 days back include 29 February.
  date_plus_days(d, -366);
  EXPECT_EQ(d, date_of(2023, 3, 1));
}

TEST(Calendar, TimeValidity) {
  EXPECT_TRUE(time_is_valid(time_of(23, 59, 59, 99)));
  EXPECT_TRUE(time_is_valid(time_of(24, 0)));
  // Hour 24 is valid only as exactly 24:00:00.00.
  EXPECT_FALSE(time_is_valid(time_of(24, 0, 0, 1)));
  EXPECT_FALSE(time_is_valid(time_of(12, 60)));
  EXPECT_FALSE(time_is_valid(time_of(12, 0, 0, 100)));
}

}  // namespace
}  // namespace brenvox
