/*
 * Builds both texts of a field value on one of three paths: date parts for the four date and time
 * kinds, a canonical number for number fields, and the value's own text for the rest. A number's
 * display text is made from its canonical text rather than from the value again, so the two cannot
 * differ in rounding. No state is kept between calls.
 */
#include "controls/inputfield/display_format.h"

#include <cstdio>

#include "controls/inputfield/field_properties.h"
#include "controls/inputfield/number_text.h"

namespace brenvox::fendrix {

using controls::DateParts;
using controls::FormValue;
using controls::ValueKind;

namespace {

std::string two(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d", n);
  return buffer;
}

// Four digits, so that a year below 100 shows as written ("0085").
std::string four(int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d", n);
  return buffer;
}

// 5 March 2024 14:07 as a timestamp gives "050320241407" and "05/03/2024 14:07". The default
// branch serves hh:mm:ss, since the caller lets no other kind through.
FieldTexts date_texts(int tipo, const DateParts& p) {
  const std::string day = two(p.day) + two(p.month) + four(p.year);
  const std::string date = two(p.day) + "/" + two(p.month) + "/" + four(p.year);
  switch (tipo) {
    case kind::kDate: return {day, date};
    case kind::kTimestamp:
      return {day + two(p.hour) + two(p.minute), date + " " + two(p.hour) + ":" + two(p.minute)};
    case kind::kTimeHhmm: return {two(p.hour) + two(p.minute), two(p.hour) + ":" + two(p.minute)};
    default:
      return {two(p.hour) + two(p.minute) + two(p.second),
              two(p.hour) + ":" + two(p.minute) + ":" + two(p.second)};
  }
}

bool is_moment_kind(int tipo) {
  return tipo == kind::kDate || tipo == kind::kTimestamp || tipo == kind::kTimeHhmm || tipo == kind::kTimeHhmmss;
}

}  // namespace

std::optional<FieldTexts> texts_of_value(int tipo, int decimali, const FormValue& value, WholeDigits whole) {
  if (tipo == kind::kNone || value.is_empty()) return std::nullopt;
  if (is_moment_kind(tipo) && value.kind() == ValueKind::Date) return date_texts(tipo, value.as_date_parts());
  if (tipo == kind::kNumber && value.kind() != ValueKind::Text) {
    if (auto number = controls::to_number(value)) {
      std::string input = canonical_number(*number, decimali);
      return FieldTexts{input, display_number(input, whole == WholeDigits::grouped)};
    }
  }
  // A text in a number field ends here unparsed, as does a date field's value that is no date;
  // both texts are then the same.
  std::string text = value.kind() == ValueKind::Text ? value.as_text() : controls::display_text(value);
  return FieldTexts{text, text};
}

}  // namespace brenvox::fendrix
