// How the prints write numbers and dates (see print_formats.h).
#include "app/printing/print_formats.h"

#include <cmath>
#include <cstdio>

#include "controls/common/dal_literals.h"
#include "controls/common/number_pattern.h"

namespace tavrel::printing {

using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;
using brenvox::controls::Decimal;

namespace {

// 100 blanks in front, then the last characters as many as the mask has.
std::string right_aligned(const std::string& formatted, std::string_view mask) {
  // The smaller of the two lengths keeps the start index from wrapping below zero: a mask longer
  // than the padded text gets the whole text back. With a six-character mask "12,50" becomes "
  // 12,50", and "1234,50" loses its first digit.
  const std::string text = std::string(100, ' ') + formatted;
  return text.substr(text.size() - std::min(mask.size(), text.size()));
}

}  // namespace

std::string FormatRight(double value, std::string_view mask) {
  return right_aligned(brenvox::controls::format_number(value, mask), mask);
}

std::string FormatRight(Decimal value, std::string_view mask) { return right_aligned(format_decimal(value, mask), mask); }

std::string date_pattern_text(const FormValue& value) {
  FormValue date = value;
  if (value.is_number()) {
    // A number that cannot be converted falls back to serial 0, so it prints as the zero date, not
    // as a blank.
    date = FormValue::date_serial(brenvox::controls::to_number(value).value_or(0));
  } else if (value.kind() == ValueKind::Text) {
    const std::string& text = value.as_text();
    auto parsed = brenvox::controls::date_from_display_text(text);
    if (!parsed) return text;
    date = *parsed;
  }
  if (date.kind() != ValueKind::Date) return "";
  const auto parts = date.as_date_parts();
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", parts.day, parts.month, parts.year);
  return text;
}

std::string dal_date_text(const FormValue& date) {
  // Unlike date_pattern_text, this neither converts nor checks the kind, so the caller must pass a
  // value that already is a date.
  const auto parts = date.as_date_parts();
  return brenvox::controls::date_to_dal(parts.day, parts.month, parts.year);
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  // Once one non-blank is found, the search from the end must find one too. For "  ab " the first
  // is at 2 and the last at 3, which gives a length of 2. Tabs are kept.
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

std::string year_text(std::string_view shown) {
  // A single other character, such as a comma or a minus sign, sends the text back with its blanks
  // and points untouched.
  if (shown.find_first_not_of(" .0123456789") != std::string_view::npos) return std::string(shown);
  std::string year;
  for (char c : shown)
    if (c != '.' && c != ' ') year += c;
  return year;
}

bool is_set_date(const FormValue& value) {
  // The kind is tested first, so the serial is read from a date only.
  return value.kind() == ValueKind::Date && value.as_date_serial() != 0;
}

}  // namespace tavrel::printing
