// How the prints write numbers, dates and texts: right-aligned in a field as
// wide as the digit pattern, dates as "dd/mm/yyyy", texts trimmed.
#pragma once

#include <string>
#include <string_view>

#include "controls/common/decimal_number.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {

// The value in the digit pattern `mask`, right-aligned in a field of the
// mask's length: padded with blanks on the left, or losing its leftmost
// characters when longer.
std::string FormatRight(double value, std::string_view mask);
std::string FormatRight(brenvox::controls::Decimal value, std::string_view mask);

// A date as "dd/mm/yyyy". A number counts as a day serial and a text as a
// display text; Empty and Null give the empty text, and a text that is no
// date comes back as it is.
std::string date_pattern_text(const brenvox::controls::FormValue& value);

// A date as DAL writes it in a literal: eight digits, day, month, year.
std::string dal_date_text(const brenvox::controls::FormValue& date);

// The text without the blanks at both ends.
std::string trimmed(std::string_view text);

// A year as the prints write it, from a grid cell or a list column: without
// a thousands point or the blanks that align it (" 2.026 " prints "2026").
// A text that is no number comes back as it is.
std::string year_text(std::string_view shown);

// Whether the value is a date other than the zero date (30/12/1899), which
// the prints take for no date.
bool is_set_date(const brenvox::controls::FormValue& value);

}  // namespace tavrel::printing
