// DAL literals written from values and typed text (see dal_literals.h).
#include "controls/common/dal_literals.h"

#include "controls/common/form_value.h"

namespace brenvox::controls {

namespace {

std::string last_characters(const std::string& text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

// Characters from 1-based position `from`, at most n; empty past the end.
std::string_view middle(std::string_view text, std::size_t from, std::size_t n) {
  return from - 1 >= text.size() ? std::string_view{} : text.substr(from - 1, n);
}

// The leading number of a piece of a date, rounded; a piece too large for an
// integer ("9E99") counts as 0.
int date_part(std::string_view piece) { return round_to_long(leading_number(piece)).value_or(0); }

std::string date_text_to_dal(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  if (last == std::string_view::npos) return std::string(text);
  const std::string_view trimmed = text.substr(0, last + 1);
  const std::string_view year = trimmed.size() <= 4 ? trimmed : trimmed.substr(trimmed.size() - 4);
  return date_to_dal(date_part(middle(text, 1, 2)), date_part(middle(text, 4, 2)), date_part(year));
}

std::string number_text_to_dal(std::string_view text) {
  // A unit or anything else after the first blank is no part of the number.
  const std::size_t blank = text.find(' ');
  return shown_number_to_dal(text.substr(0, blank == std::string_view::npos ? text.size() : blank + 1));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string date_to_dal(int day, int month, int year) {
  return last_characters("0" + std::to_string(day), 2) + last_characters("0" + std::to_string(month), 2) +
         last_characters("0000" + std::to_string(year), 4);
}

std::string field_text_to_dal(std::string_view text, int kind) {
  switch (kind) {
    case static_cast<int>(FieldTextKind::Date):
      return date_text_to_dal(text);
    case static_cast<int>(FieldTextKind::Number):
      return number_text_to_dal(text);
    default:
      return std::string(text);
  }
}

std::string shown_number_to_dal(std::string_view shown) {
  std::string copy(shown);
  return plain_number_text(parse_italian_number(copy));
}

std::string text_inside_literal(std::string_view text, char quote) {
  std::string inside;
  inside.reserve(text.size());
  for (char c : text) {
    inside += c;
    if (c == quote) inside += c;
  }
  return inside;
}

std::string quoted_text_literal(std::string_view text) { return "'" + text_inside_literal(text, '\'') + "'"; }

std::optional<std::string> dal_number_literal(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  std::size_t i = 0;
  std::string sign;
  if (text[0] == '-' || text[0] == '+') sign = text[i++];
  std::string integer;
  for (; i < text.size() && is_digit(text[i]); ++i) integer += text[i];
  std::string decimals;
  if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
    for (++i; i < text.size() && is_digit(text[i]); ++i) decimals += text[i];
  }
  if (i != text.size() || (integer.empty() && decimals.empty())) return std::nullopt;
  // "12." and ",5" are what a person types on the way to a number.
  std::string number = sign + (integer.empty() ? "0" : integer);
  if (!decimals.empty()) number += "." + decimals;
  return number;
}

}  // namespace brenvox::controls
