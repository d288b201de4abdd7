// How the engine moves a value from a result into an input field, and which
// field values count as not filled in, where its operations share a rule.
#pragma once

#include <string>

#include "controls/common/form_value.h"
#include "controls/inputfield/input_field.h"

namespace tavrel::records {

// A result value as a field receives it: Integer, Long and Double become
// Double; a text loses its trailing blanks; any other kind (date, Currency,
// Null, Empty) stays as it is.
brenvox::controls::FormValue field_value(const brenvox::controls::FormValue& value);

// Empty, a numeric zero or the empty text; unlike is_blank_value, Null is
// filled in (a lookup copy never overwrites a Null).
bool unfilled(const brenvox::controls::FormValue& value);

// A mandatory field that holds nothing, Null or zero, which a window's run
// refuses.
bool blank_mandatory(const brenvox::fendrix::InputField& field);

// The eight DAL digits of a date value.
std::string dal_date(const brenvox::controls::FormValue& date);
// The eight DAL digits of a date field's date: its value when that is a
// date, else its input (a loaded row's date comes as the engine's text);
// empty when the field holds no date.
std::string dal_date(const brenvox::fendrix::InputField& field);

}  // namespace tavrel::records
