// Calendar dates as the fiscal-code program reads and writes them.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace brenvox::nerbal {

struct CalendarDate {
  int year = 0;
  int month = 0;
  int day = 0;
  auto operator<=>(const CalendarDate&) const = default;
};

bool IsCalendarDate(int year, int month, int day);

// Two-digit years fall in the window 1930..2029.
int ExpandTwoDigitYear(int yy);

// Day first: day and month of one or two digits, a year of two or four
// digits, separated by "/", "-" or "."; blanks around the whole are allowed.
std::optional<CalendarDate> ReadDayFirstDate(std::string_view text);

// "dd/mm/yy".
std::string ShortDate(const CalendarDate& date);

}  // namespace brenvox::nerbal
