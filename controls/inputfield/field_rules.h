// The checks of typed text by field kind: the value a canonical text stands
// for, the accepted values of `Range`, the check characters of fiscal codes
// and VAT numbers, and the failure codes with their messages. Pure rules;
// the field model runs them in its validation.
#pragma once

#include <string>
#include <string_view>

#include "controls/common/form_value.h"

namespace brenvox::fendrix {

// The failure codes, which search mode leaves in `Stato`.
namespace failure {
inline constexpr int kNone = 0;
inline constexpr int kMandatory = -1;
inline constexpr int kDateOrTime = -2;
inline constexpr int kVatNumber = -3;
inline constexpr int kFiscalCode = -4;
inline constexpr int kRange = -5;
}  // namespace failure

// What normal mode shows for a failure of a field of that kind.
std::string failure_message(int code, int tipo);

struct InputReading {
  int failure = failure::kNone;
  controls::FormValue value;
};

// How far ahead of this year a two-digit year may lie.
inline constexpr int kYearsAhead = 19;

// The full year of a year typed with two digits: the one of the hundred
// years from 80 before this year to 19 after it that ends in those digits
// (in 2026, 26 is 2026, 45 is 2045 and 46 is 1946). Every date text the
// fields read, typed or a `Range` bound, takes its two-digit year from here.
int full_year(int two_digits, int this_year);

// The value of a canonical text (`Input`) by kind: the text itself for text
// kinds, a Double for a number (never failing), a date-time for dates and
// times. An empty text gives the kind's empty value.
InputReading read_input(int tipo, std::string_view input, int this_year);

// A date value for calendar fields; years 1 to 99 written with four digits
// ("0085") are kept as written.
std::optional<controls::FormValue> date_value(const controls::DateParts& parts);

// Whether a well-formed fiscal code (kind 3) or VAT number (kind 4).
bool check_digit_ok(int tipo, std::string_view text);

// Whether the input lies between low and high, compared by kind.
bool in_range(int tipo, std::string_view input, std::string_view low, std::string_view high, int this_year);
// Whether an item of `Range` ("a;b;c:d") accepts the input; an empty input
// or range accepts anything.
bool range_accepts(int tipo, std::string_view range, std::string_view input, int this_year);

}  // namespace brenvox::fendrix
