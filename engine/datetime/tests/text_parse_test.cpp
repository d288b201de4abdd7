/*
 * Checks the reading of dates, times and timestamps with tables of picture, text and expected
 * result. Each test builds its own default format block, and the parse tables replace the picture
 * in it before each row. One test goes the other way round and feeds formatted text back to the
 * parser, and the last drives the name matcher directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/error_codes.h"
#include "engine/datetime/tests/fixture.h"
#include "engine/datetime/text.h"

namespace brenvox {
namespace {

class Parsing : public DateTimeTest {};

// The rows for 76 and 75 fix both edges of the two-digit year window: with the clock at 2026 it
// runs from 1976 to 2075, and a clock one year earlier or later would fail one of them.
TEST_F(Parsing, Dates) {
  struct Case {
    const char* picture;
    // A std::string, not a char pointer, so that rows can carry zero bytes: the explicit length of
    // 12 keeps what follows the date.
    std::string text;
    int code;
    DateTimeRecord date;
  } cases[] = {
      {"MM/DD/YYYY", "03/05/2024", 0, date_of(2024, 3, 5)},
      {"MM/DD/YYYY", "3/5/24", 0, date_of(2024, 3, 5)},      // now is 2026
      {"MM/DD/YYYY", "3/5/76", 0, date_of(1976, 3, 5)},
      {"MM/DD/YYYY", "3/5/75", 0, date_of(2075, 3, 5)},
      {"MM/DD/YYYY", "03/05/0024", 0, date_of(24, 3, 5)},    // four characters: as written
      {"MM/DD/YYYY", "  03/05/2024  ", 0, date_of(2024, 3, 5)},
      {"MM/DD/YYYY", std::string("03/05/2024\0\0", 12), 0, date_of(2024, 3, 5)},
      {"MM/DD/YYYY", "02/29/2024", 0, date_of(2024, 2, 29)},
      {"MM/DD/YYYY", "02/30/2024", err::kInvalidDateTimeLiteral, {}},
      {"MM/DD/YYYY", "03/05/2024x", err::kInvalidDateTimeLiteral, {}},
      {"MM/DD/YYYY", std::string("03/05/2024\0x", 12), err::kInvalidDateTimeLiteral, {}},
      {"MM/DD/YYYY", "03-05-2024", err::kInvalidDateTimeLiteral, {}},
      {"MM/DD/YYYY", "abc", err::kInvalidDateTimeLiteral, {}},
      {"DDMMYYYY", "05032024", 0, date_of(2024, 3, 5)},
      {"DDMMYY", "311299", 0, date_of(1999, 12, 31)},
      {"D MMM YY", "5 March 24", 0, date_of(2024, 3, 5)},
      {"D MMM YYYY", "5 ju 2024", 0, date_of(2024, 6, 5)},   // names may be abbreviated
      {"D MMM YYYY", "5 Jul 2024", 0, date_of(2024, 7, 5)},
      {"D MMM YYYY", "5 M 2024", 0, date_of(2024, 3, 5)},
      {"D MMM YYYY", "5 Mayday 2024", err::kInvalidDateTimeLiteral, {}},
      {"DDD MM/DD/YYYY", "Tuesday 03/05/2024", 0, date_of(2024, 3, 5)},
      {"YYYY.MM.DD", "2024.3.5", 0, date_of(2024, 3, 5)},
      {"MM DD YYYY", "03 05 2024", 0, date_of(2024, 3, 5)},
  };
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  for (const Case& c : cases) {
    s.date_picture = c.picture;
    DateTimeRecord out;
    EXPECT_EQ(date_parse_text(s, c.text, out), c.code) << c.picture << " <- " << c.text;
    if (c.code == 0) {
      EXPECT_EQ(out, c.date) << c.picture << " <- " << c.text;
    }
  }
}

TEST_F(Parsing, DayOfTheYear) {
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  // DDD is read as a day number only while day_names does not hold seven names, so the parses
  // below mean nothing unless this succeeds.
  ASSERT_TRUE(day_names_set(b, ""));
  s.date_picture = "DDD YYYY";
  DateTimeRecord out;
  EXPECT_EQ(date_parse_text(s, "366 2024", out), 0);
  EXPECT_EQ(out, date_of(2024, 12, 31));
  // 31 + 28 = 59 days come before March in 2023, so day 60 is March 1; the leading zeros are
  // skipped.
  EXPECT_EQ(date_parse_text(s, "0060 2023", out), 0);
  EXPECT_EQ(out, date_of(2023, 3, 1));
  // Day 366 would run on to January 1, 2024, and the change of year gets it refused.
  EXPECT_EQ(date_parse_text(s, "366 2023", out), err::kInvalidDateTimeLiteral);
  EXPECT_EQ(date_parse_text(s, "000 2023", out), err::kInvalidDateTimeLiteral);
}

// With AM or PM the hour must be 1 to 12, so 13:00 PM and 00:10 AM fail. The dotted pictures take
// PM as well as p.m., but not a broken p.x. A tenths digit of 4 is stored as 40 hundredths.
TEST_F(Parsing, Times) {
  struct Case {
    const char* picture;
    const char* text;
    int code;
    DateTimeRecord time;
  } cases[] = {
      {"HH:MM:SS.hu", "13:07:09.45", 0, time_of(13, 7, 9, 45)},
      {"HH:MM:SS.hu", "13:07:09.4567", 0, time_of(13, 7, 9, 45)},  // extra decimals dropped
      {"HH:MM", "24:00", 0, time_of(24, 0)},
      {"HH:MM:SS", "24:00:01", err::kInvalidDateTimeLiteral, {}},
      {"HH:MM", "23:60", err::kInvalidDateTimeLiteral, {}},
      {"HH:MM AM", "12:00 PM", 0, time_of(12, 0)},
      {"HH:MM AM", "12:30 AM", 0, time_of(0, 30)},
      {"HH:MM AM", "1:07 pm", 0, time_of(13, 7)},
      {"HH:MM AM", "11:59 a", 0, time_of(11, 59)},
      {"HH:MM AM", "13:00 PM", err::kInvalidDateTimeLiteral, {}},
      {"HH:MM AM", "00:10 AM", err::kInvalidDateTimeLiteral, {}},
      {"H:MM a.m.", "1:07 p.m.", 0, time_of(13, 7)},
      {"H:MM a.m.", "1:07 PM", 0, time_of(13, 7)},
      {"H:MM a.m.", "1:07 p.x", err::kInvalidDateTimeLiteral, {}},
      {"H:MM:S.T", "9:05:03.4", 0, time_of(9, 5, 3, 40)},
  };
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  for (const Case& c : cases) {
    s.time_picture = c.picture;
    DateTimeRecord out;
    EXPECT_EQ(time_parse_text(s, c.text, out), c.code) << c.picture << " <- " << c.text;
    if (c.code == 0) {
      EXPECT_EQ(out, c.time) << c.picture << " <- " << c.text;
    }
  }
}

TEST_F(Parsing, FormattedTwelveHourTimesReadBack) {
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  s.time_picture = "HH:MM:SS AM";
  // Hour 0 prints as 12:30:15 AM and hour 13 as 01:30:15 PM. Hour 24 stays out of the range since
  // it would print as 12 AM too, which reads back as 0.
  for (int h = 0; h <= 23; ++h) {
    const DateTimeRecord t = time_of(h, 30, 15);
    DateTimeRecord back;
    ASSERT_EQ(time_parse_text(s, time_text(s, t), back), 0) << time_text(s, t);
    EXPECT_EQ(back, t) << time_text(s, t);
  }
}

TEST_F(Parsing, Timestamps) {
  struct Case {
    const char* picture;  // nullptr: none
    const char* text;
    DateTimeRecord stamp;
  } cases[] = {
      {"MM/DD/YYYY HH:MM:SS.hu", "03/05/2024 13:07:09.45", stamp_of(2024, 3, 5, 13, 7, 9, 45)},
      {nullptr, "03/05/2024 13:07:09.45", stamp_of(2024, 3, 5, 13, 7, 9, 45)},
      {nullptr, "03/05/2024", stamp_of(2024, 3, 5, 0, 0)},
      {"DDMMYYYY HH:MM:SS", "05032024 13:07:09", stamp_of(2024, 3, 5, 13, 7, 9)},
      {"HH:MM DD/MM/YYYY", "13:07 05/03/2024", stamp_of(2024, 3, 5, 13, 7)},
      {"DD MMM YYYY H:MM am", "5 mar 2024 1:07 PM", stamp_of(2024, 3, 5, 13, 7)},
  };
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  for (const Case& c : cases) {
    // Set in every row, because b outlives the row and the picture of the one before would
    // otherwise be used again.
    timestamp_picture_set(b, c.picture ? c.picture : "");
    DateTimeRecord out;
    EXPECT_EQ(timestamp_parse_text(s, c.text, out), 0) << c.text;
    EXPECT_EQ(out, c.stamp) << c.text;
  }
  DateTimeRecord out;
  EXPECT_EQ(timestamp_parse_text(s, "02/30/2024 10:00", out), err::kInvalidDateTimeLiteral);
  EXPECT_EQ(timestamp_parse_text(s, "03/05/2024 25:00", out), err::kInvalidDateTimeLiteral);
}

// "Ju" fits June and July, and the first in the list wins; a third letter settles it. "decembers"
// matches eight letters and leaves the s unread.
TEST_F(Parsing, NameMatching) {
  const FormatParameterBlock b = datetime_format_defaults();
  const DateTimeSettings& s = b.dates;
  struct Case {
    const char* text;
    int index;
    std::size_t end;
  } cases[] = {
      {"Ju", 5, 2}, {"JUL", 6, 3}, {"M", 2, 1}, {"May 5", 4, 3}, {"Xmas", -1, 0},
      {"decembers", 11, 8},
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    EXPECT_EQ(datetime_match_name(s.month_names, c.text, pos), c.index) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
}

}  // namespace
}  // namespace brenvox
