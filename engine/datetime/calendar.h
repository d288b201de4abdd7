// The proleptic Gregorian calendar through Julian Day Numbers, and the
// validity rules of dates and times. Plain data only: a DateTimeRecord's date
// half for dates, its time half for times.
#pragma once

#include <cstdint>

#include "platform/clock/clock.h"

namespace brenvox {

// 1 January of year 1 is JDN 1721426 and day number 1.
constexpr std::int64_t kDayNumberOffset = 1721425;

std::int64_t date_to_jdn(int year, int month, int day);
inline std::int64_t date_to_jdn(const DateTimeRecord& r) { return date_to_jdn(r.year, r.month, r.day); }

// The years that dates and timestamps can show: their text forms write the
// year in four digits.
constexpr std::int64_t kFirstYear = 0;
constexpr std::int64_t kLastYear = 9999;
inline bool year_in_calendar(std::int64_t year) { return year >= kFirstYear && year <= kLastYear; }

struct CivilDate {
  std::int64_t year;
  int month;
  int day;
};
CivilDate civil_from_jdn(std::int64_t jdn);
// Writes the date half of r (the year cut to 16 bits).
void date_from_jdn(DateTimeRecord& r, std::int64_t jdn);

bool year_is_leap(int year);
int month_length(int year, int month);
bool date_is_valid(const DateTimeRecord& r);

// The date of JDN + n; not validated.
void date_plus_days(DateTimeRecord& r, std::int64_t n);
// 1 .. 365 (366 in leap years).
int date_day_of_year(const DateTimeRecord& r);
// 1 Monday .. 7 Sunday.
int date_weekday(const DateTimeRecord& r);

// 0..23:59:59.99, or exactly 24:00:00.00.
bool time_is_valid(const DateTimeRecord& r);
// hour * 3600 + minute * 60 + second (hundredths not counted).
inline std::int32_t time_seconds(const DateTimeRecord& r) {
  return r.hour * 3600 + r.minute * 60 + r.second;
}

}  // namespace brenvox
