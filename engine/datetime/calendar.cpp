/*
 * Turns civil dates into a running day count and back, so that adding days, weekdays and the day
 * of the year become integer arithmetic. The conversions do not validate their input;
 * date_is_valid and time_is_valid are separate checks left to the caller.
 */
#include "engine/datetime/calendar.h"

namespace brenvox {

// Fliegel and Van Flandern; every division truncates toward zero.
std::int64_t date_to_jdn(int year, int month, int day) {
  // a is -1 for January and February and 0 otherwise, which counts those months with the year
  // before and puts the leap day at the end of the counted year. For 1 January of year 1 the sum
  // is 1753200 + 336 - 36 + 1 - 32075 = 1721426.
  const std::int64_t a = (month - 14) / 12;
  const std::int64_t b = year + 4800 + a;
  return (1461 * b) / 4 + (367 * (month - 2 - 12 * a)) / 12 -
         (3 * ((year + 4900 + a) / 100)) / 4 + day - 32075;
}

CivilDate civil_from_jdn(std::int64_t jdn) {
  std::int64_t l = jdn + 68569;
  // n counts centuries, i the years within one, and j the months with March as 1, so j = 11 is
  // January and moves the year on by one.
  const std::int64_t n = (4 * l) / 146097;
  l = l - (146097 * n + 3) / 4;
  const std::int64_t i = (4000 * (l + 1)) / 1461001;
  l = l - (1461 * i) / 4 + 31;
  const std::int64_t j = (80 * l) / 2447;
  const std::int64_t day = l - (2447 * j) / 80;
  l = j / 11;
  const std::int64_t month = j + 2 - 12 * l;
  return {100 * (n - 49) + i + l, static_cast<int>(month), static_cast<int>(day)};
}

void date_from_jdn(DateTimeRecord& r, std::int64_t jdn) {
  const CivilDate c = civil_from_jdn(jdn);
  r.year = static_cast<std::uint16_t>(c.year);
  r.month = static_cast<std::uint8_t>(c.month);
  r.day = static_cast<std::uint8_t>(c.day);
}

bool year_is_leap(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int month_length(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && year_is_leap(year) ? 29 : kDays[month - 1];
}

bool date_is_valid(const DateTimeRecord& r) {
  return r.month >= 1 && r.month <= 12 && r.day >= 1 && r.day <= month_length(r.year, r.month);
}

void date_plus_days(DateTimeRecord& r, std::int64_t n) { date_from_jdn(r, date_to_jdn(r) + n); }

int date_day_of_year(const DateTimeRecord& r) {
  // The + 1 makes 1 January day 1; 1 March 2024 gives 61.
  return static_cast<int>(date_to_jdn(r) - date_to_jdn(r.year, 1, 1) + 1);
}

int date_weekday(const DateTimeRecord& r) {
  // JDN 0 was a Monday.
  std::int64_t w = date_to_jdn(r) % 7;
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

bool time_is_valid(const DateTimeRecord& r) {
  if (r.hour == 24) return r.minute == 0 && r.second == 0 && r.hundredths == 0;
  return r.hour <= 23 && r.minute <= 59 && r.second <= 59 && r.hundredths <= 99;
}

}  // namespace brenvox
