/*
 * Checks how dates, times and timestamps are turned into text by pictures such as MM/DD/YYYY. Most
 * tests take a default format block, change a picture or a name list in it, and compare the text
 * with the expected one. The settings are passed directly to the formatting calls, so nothing has
 * to be made the running format first. Other tests cover the capacity of the output buffer, the
 * widths computed from a picture, and the loading and refusing of settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/error_codes.h"
#include "engine/datetime/picture.h"
#include "engine/datetime/tests/fixture.h"
#include "engine/datetime/text.h"

namespace brenvox {
namespace {

class Formatting : public DateTimeTest {};

const DateTimeRecord kDate = date_of(2024, 3, 5);
// Month 3 and minute 7 differ, so a test can see which of the two an MM was read as; hour 13
// separates the 12-hour from the 24-hour clock.
const DateTimeRecord kTime = time_of(13, 7, 9, 45);
const DateTimeRecord kStamp = stamp_of(2024, 3, 5, 13, 7, 9, 45);

// A date picture knows only date elements, so in HH:MM the HH stays as it is and MM is the month.
// Years are cut to the digits asked for, 12024 to 2024 and 2007 to 07, and month 13 has no name
// and prints a question mark.
TEST_F(Formatting, DatePictures) {
  struct Case {
    const char* picture;
    DateTimeRecord date;
    const char* text;
  } cases[] = {
      {"MM/DD/YYYY", kDate, "03/05/2024"},
      {"D MMM YY", kDate, "5 March 24"},
      {"DDMMYYYY", kDate, "05032024"},
      {"M/D/YY", date_of(2007, 11, 9), "11/9/07"},
      {"YYYY-MM-DD", date_of(12024, 3, 5), "2024-03-05"},  // year modulo 10000
      {"DDD", date_of(2024, 12, 31), "Tuesday"},
      {"dd.mm.yyyy", kDate, "05.03.2024"},
      {"Y YYY DDDD", kDate, "Y YYY DDDD"},                  // runs of no element are literal
      {"MMM", date_of(2024, 13, 1), "?"},
      {"HH:MM", kDate, "HH:03"},                            // no time elements in a date
  };
  FormatParameterBlock b = datetime_format_defaults();
  // A reference into the block, so a picture assigned through it and names set through b act on
  // the same settings.
  DateTimeSettings& s = b.dates;
  for (const Case& c : cases) {
    s.date_picture = c.picture;
    EXPECT_EQ(date_text(s, c.date), c.text) << c.picture;
  }
}

// DDD has two meanings: the day's name while there are names, otherwise the day of the year in
// three digits with leading zeros, 009 for 9 January.
TEST_F(Formatting, DayOfYearWithoutDayNames) {
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  ASSERT_TRUE(day_names_set(b, ""));
  s.date_picture = "DDD";
  EXPECT_EQ(date_text(s, date_of(2024, 12, 31)), "366");
  EXPECT_EQ(date_text(s, date_of(2024, 1, 9)), "009");
  // The list starts with Monday: 5 March 2024 is a Tuesday and takes the second name.
  ASSERT_TRUE(day_names_set(b, "Mon+Tue+Wed+Thu+Fri+Sat+Sun"));
  EXPECT_EQ(date_text(s, kDate), "Tue");
}

// An AM or PM element anywhere in the picture switches the hour to 1 to 12, and the time, not the
// spelling, chooses the half: hours 0 and 24 give 12 AM, hour 12 gives 12 PM. T prints tenths by
// cutting, so 47 hundredths give 4.
TEST_F(Formatting, TimePicturesAndTheTwelveHourClock) {
  struct Case {
    const char* picture;
    DateTimeRecord time;
    const char* text;
  } cases[] = {
      {"HH:MM:SS.hu", kTime, "13:07:09.45"},
      {"H:MM am", kTime, "1:07 pm"},
      {"HH:MM AM", time_of(0, 15), "12:15 AM"},
      {"HH:MM AM", time_of(12, 15), "12:15 PM"},
      {"HH:MM AM", time_of(11, 59), "11:59 AM"},
      {"H PM", time_of(12, 0), "12 PM"},
      {"H PM", time_of(0, 30), "12 AM"},
      {"H PM", time_of(24, 0), "12 AM"},
      {"H:M:S.T", time_of(9, 5, 3, 47), "9:5:3.4"},
      {"HH:MM A.M.", kTime, "01:07 P.M."},
      {"hh:mm a.m.", time_of(9, 30), "09:30 a.m."},
      {"HH:MM", time_of(0, 30), "00:30"},                  // no AM/PM: 0 to 23
      {"HH:MM:SS", time_of(24, 0), "24:00:00"},
  };
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  for (const Case& c : cases) {
    s.time_picture = c.picture;
    EXPECT_EQ(time_text(s, c.time), c.text) << c.picture;
  }
}

TEST_F(Formatting, AmPmNamesFollowTheElementsLetterCase) {
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  // The names are stored in mixed case, yet the text takes the letter case of the XM or xm in the
  // picture. 13:07 selects the second name.
  ASSERT_TRUE(am_pm_names_set(b, "vorm+Nachm"));
  s.time_picture = "H:MM XM";
  EXPECT_EQ(time_text(s, kTime), "1:07 NACHM");
  s.time_picture = "H:MM xm";
  EXPECT_EQ(time_text(s, kTime), "1:07 nachm");
}

// MM can be month or minutes. Without letter case its neighbours decide: in HH:MM DD/MM/YYYY the
// first is 07 minutes and the second is month 03. With letter case MM is the month and mm the
// minutes wherever they stand, so mm/DD HH:MM gives 07/05 13:03.
TEST_F(Formatting, Timestamps) {
  struct Case {
    const char* picture;  // nullptr: no timestamp picture
    bool letter_case;
    const char* text;
  } cases[] = {
      {nullptr, false, "03/05/2024 13:07:09.45"},
      {"MM/DD/YYYY HH:MM:SS.hu", false, "03/05/2024 13:07:09.45"},
      {"HH:MM DD/MM/YYYY", false, "13:07 05/03/2024"},
      {"DD MMM YYYY HH:MM", false, "05 March 2024 13:07"},
      {"MMM D, YYYY H:MM am", false, "March 5, 2024 1:07 pm"},
      {"DDMMYYYY HH:MM:SS", false, "05032024 13:07:09"},
      {"YYYY-MM-DD HH:mm", true, "2024-03-05 13:07"},
      {"mm/DD HH:MM", true, "07/05 13:03"},
  };
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  for (const Case& c : cases) {
    // An empty picture stands for none, and the text is then built from the date and time
    // pictures.
    timestamp_picture_set(b, c.picture ? c.picture : "");
    ASSERT_TRUE(timestamp_letter_case_set(b, c.letter_case));
    EXPECT_EQ(timestamp_text(s, kStamp), c.text) << (c.picture ? c.picture : "(none)");
  }
  timestamp_picture_set(b, "");
  s.date_picture = "";
  EXPECT_EQ(timestamp_text(s, kStamp), "13:07:09.45");  // no blank before the time
}

TEST_F(Formatting, CapacityIsCheckedBeforeEveryElement) {
  const FormatParameterBlock b = datetime_format_defaults();
  const DateTimeSettings& s = b.dates;
  char buffer[16];
  // The buffer is larger than the stated capacity, so the limit comes from the 9 alone. The date
  // needs 10, and after the error the length is still 0.
  TextOut small{buffer, 9};
  EXPECT_EQ(date_format(s, kDate, small), err::kSizeOverflowInConversion);
  EXPECT_EQ(small.length, 0u);
  // Exactly 10 is enough: no terminator is written into the count, so the string is built from the
  // length.
  TextOut exact{buffer, 10};
  EXPECT_EQ(date_format(s, kDate, exact), 0);
  EXPECT_EQ(std::string(buffer, exact.length), "03/05/2024");
  FormatParameterBlock no_ts = b;
  timestamp_picture_set(no_ts, "");
  TextOut no_blank{buffer, 10};  // the date fits, the blank does not
  EXPECT_EQ(timestamp_format(no_ts.dates, kStamp, no_blank), err::kSizeOverflowInConversion);
}

TEST_F(Formatting, PictureMeasureAndDisplayWidth) {
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  const PictureMeasure m = picture_measure(s, "DDD, D MMM YYYY", kModeDate);
  EXPECT_EQ(m.month_names, 1);
  EXPECT_EQ(m.day_names, 1);
  // Names are counted apart from the fixed columns. Here those are the comma, three blanks, two
  // for D and four for YYYY, 10 in all.
  EXPECT_EQ(m.fixed, 1 + 1 + 2 + 1 + 1 + 4);
  EXPECT_EQ(datetime_display_width(s, 9), 10);   // MM/DD/YYYY
  EXPECT_EQ(datetime_display_width(s, 8), 11);   // HH:MM:SS.hu
  EXPECT_EQ(datetime_display_width(s, 10), 22);
  s.time_picture = "H:MM A.M. PM";
  const PictureMeasure t = picture_measure(s, s.time_picture, kModeTime);
  EXPECT_EQ(t.am_pm, 1);
  // A.M. with dots counts as four fixed columns, while PM is counted in am_pm and measured by its
  // name.
  EXPECT_EQ(t.fixed, 2 + 1 + 2 + 1 + 4 + 1);
  timestamp_picture_set(b, "");
  // The time takes the 11 fixed columns plus 2 for PM, 13 in all; date and blank add 10 + 1.
  EXPECT_EQ(datetime_display_width(s, 10), 10 + 1 + 13);
}

TEST_F(Formatting, SettingsFromEnvironmentItems) {
  struct Items : SettingsSource {
    std::optional<std::string> env_text(int item) const override {
      switch (item) {
        case kItemDatePicture: return "DDMMYYYY";
        // An empty item is not the same as a missing one: it removes the timestamp picture, where
        // nullopt would keep the default.
        case kItemTimestampPicture: return "";
        case kItemAmPmNames: return "x";  // malformed: the default stays
        default: return std::nullopt;
      }
    }
  };
  const FormatParameterBlock b = datetime_format_load(Items{});
  const DateTimeSettings& s = b.dates;
  EXPECT_EQ(s.date_picture, "DDMMYYYY");
  EXPECT_FALSE(s.timestamp_picture.has_value());
  EXPECT_EQ(s.am_pm_names[1], "PM");
  EXPECT_EQ(s.time_picture, "HH:MM:SS.hu");
  EXPECT_EQ(timestamp_text(s, kStamp), "05032024 13:07:09.45");
  EXPECT_EQ(datetime_format_load(DefaultSettings{}).dates.date_picture, "MM/DD/YYYY");
}

TEST_F(Formatting, NameListsNeedTheirExactCount) {
  FormatParameterBlock b = datetime_format_defaults();
  DateTimeSettings& s = b.dates;
  EXPECT_FALSE(month_names_set(b, "January+February"));
  EXPECT_FALSE(month_names_set(b, "a+b+c+d+e+f+g+h+i+j+k+l+m"));
  // This list has 12 places, but the fifth is empty, and that is refused too.
  EXPECT_FALSE(month_names_set(b, "aa+bb+cc+dd++ff+gg+hh+ii+jj+kk+ll"));
  // A refused list leaves the names that were there before.
  EXPECT_EQ(s.month_names[0], "January");
  EXPECT_TRUE(month_names_set(b, "Gen+Feb+Mar+Apr+Mag+Giu+Lug+Ago+Set+Ott+Nov+Dic"));
  EXPECT_EQ(s.month_names[11], "Dic");
  EXPECT_FALSE(am_pm_names_set(b, "A"));
  EXPECT_FALSE(day_names_set(b, "Mon+Tue+Wed+Thu+Fri+Sat"));
  // For day names an empty list is valid besides a list of seven, and it switches DDD to the day
  // of the year.
  EXPECT_TRUE(day_names_set(b, ""));  // no day names
  EXPECT_TRUE(s.day_names.empty());
}

}  // namespace
}  // namespace brenvox
