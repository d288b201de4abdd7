// Elements of date and time pictures ("MM/DD/YYYY", "HH:MM:SS.hu" ...).
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/datetime/settings.h"

namespace brenvox {

enum ElementKind : int {
  kLiteral = 0,
  kYear4 = 1,       // YYYY
  kYear2 = 2,       // YY
  kMonthName = 3,   // MMM
  kMonth2 = 4,      // MM
  kMonth1 = 5,      // M
  kDayName = 6,     // DDD: day name, or day of the year without day names
  kDay2 = 7,        // DD
  kDay1 = 8,        // D
  kHour2 = 11,      // HH
  kHour1 = 12,      // H
  kMinute2 = 13,    // MM
  kMinute1 = 14,    // M
  kSecond2 = 15,    // SS
  kSecond1 = 16,    // S
  kHundredths = 17, // HU
  kTenths = 18,     // T
  kAmPmUpper = 19,  // AM, PM, XM
  kAmPmLower = 20,  // am, pm, xm
  kDotsUpper = 21,  // A.M., P.M., X.M.
  kDotsLower = 22,  // a.m., p.m., x.m.
};

// Reading modes: bit 1 date elements, bit 2 time elements; M is the month in
// modes 1 and 7, the minute in 2 and 11, and in 3 the letter case decides.
constexpr int kModeDate = 1;
constexpr int kModeTime = 2;
constexpr int kModeByCase = 3;
constexpr int kModeDateContext = 7;
constexpr int kModeTimeContext = 11;

// The element at pos: returns the position after it with its kind, or pos
// itself and kLiteral for a literal character.
std::size_t picture_next_element(std::string_view picture, std::size_t pos, int mode, int& kind);

// Mode of each element of a picture: fixed, or for timestamp pictures read in
// context (the first date or time letter decides, each M element flips it).
class PictureModes {
 public:
  explicit PictureModes(int fixed_mode) : fixed_(fixed_mode) {}
  static PictureModes for_timestamp(bool letter_case) {
    return PictureModes(letter_case ? kModeByCase : 0);
  }
  int fixed_mode() const { return fixed_; }
  int mode_at(char c);
  void after(int kind);

 private:
  int fixed_;       // 0: context mode
  int context_ = 0; // 0 undecided, else kModeDateContext or kModeTimeContext
};

// Counts of the picture's elements (PictureMeasure of the format block);
// fixed_mode 0 reads a timestamp picture in context mode.
PictureMeasure picture_measure(const DateTimeSettings& s, std::string_view picture, int fixed_mode);

// Whether a picture writes hours by the 12-hour clock: any AM/PM element,
// the name forms and the A.M. forms alike.
bool picture_has_am_pm(std::string_view picture, int fixed_mode);

// Characters that a DATE, TIME or TIMESTAMP value's text takes under s
// (storage codes 9, 8, 10).
int datetime_display_width(const DateTimeSettings& s, int storage_code);

}  // namespace brenvox
