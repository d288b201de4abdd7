/*
 * Checks dates against the calendar and converts them from and to day-first text. ReadDayFirstDate
 * moves one position through the text with read_number and read_separator, widens a two-digit year
 * and leaves the final verdict to IsCalendarDate.
 */
#include "fiscalcode/calendar_date.h"

#include <cstdio>

namespace brenvox::nerbal {

namespace {

// Century years are leap only when divisible by 400: 2000 is, 1900 is not.
bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Reads 1..max_digits digits at pos; -1 when there are none.
int read_number(std::string_view text, std::size_t& pos, std::size_t max_digits, std::size_t* count) {
  int value = 0;
  std::size_t n = 0;
  while (pos < text.size() && n < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++n;
  }
  if (count) *count = n;
  return n == 0 ? -1 : value;
}

bool read_separator(std::string_view text, std::size_t& pos) {
  // Each separator is judged alone, so 1/2-99 is accepted.
  if (pos < text.size() && (text[pos] == '/' || text[pos] == '-' || text[pos] == '.')) {
    ++pos;
    return true;
  }
  return false;
}

}  // namespace

bool IsCalendarDate(int year, int month, int day) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  int last = kDays[month - 1] + (month == 2 && is_leap(year) ? 1 : 0);
  return day <= last;
}

int ExpandTwoDigitYear(int yy) { return yy >= 30 ? 1900 + yy : 2000 + yy; }

std::optional<CalendarDate> ReadDayFirstDate(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::size_t pos = 0;
  std::size_t year_digits = 0;
  int day = read_number(text, pos, 2, nullptr);
  if (day < 0 || !read_separator(text, pos)) return std::nullopt;
  int month = read_number(text, pos, 2, nullptr);
  if (month < 0 || !read_separator(text, pos)) return std::nullopt;
  int year = read_number(text, pos, 4, &year_digits);
  // The digit count is needed because 05 and 5 both read as 5; the position check refuses anything
  // after the year, such as a fifth digit.
  if (year < 0 || pos != text.size() || (year_digits != 2 && year_digits != 4)) return std::nullopt;
  if (year_digits == 2) year = ExpandTwoDigitYear(year);
  if (!IsCalendarDate(year, month, day)) return std::nullopt;
  return CalendarDate{year, month, day};
}

std::string ShortDate(const CalendarDate& date) {
  char text[16];
  // The century is not kept, so only years 1930 to 2029 read back as the same date.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.day % 100, date.month % 100, date.year % 100);
  return text;
}

}  // namespace brenvox::nerbal
