/*
 * Cuts a script text into lines, a line into its command and fields, and reads numbers from
 * fields. Lines, commands and fields are views into the caller's text, not copies, so that text
 * must outlive them. Malformed input gives an empty value or 0, never an error.
 */
#include "renderer/script_line.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace brenvox::stampa {
namespace {

// The cast keeps bytes of 128 and above, negative where char is signed, from ending a line.
bool ends_line(char c) { return static_cast<unsigned char>(c) <= 13; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Blanks, then an optional sign; answers whether the number is negative.
bool skip_to_digits(std::string_view& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  s.remove_prefix(i);
  return negative;
}

}  // namespace

bool LineReader::next(std::string_view& line) {
  if (rest_.empty()) return false;
  size_t end = 0;
  while (end < rest_.size() && !ends_line(rest_[end])) ++end;
  line = rest_.substr(0, std::min(end, kMaxLineLength));
  // Only one ending byte is removed, so CR LF yields an extra empty line, which split_line turns
  // into an empty command.
  rest_.remove_prefix(end < rest_.size() ? end + 1 : end);
  return true;
}

ScriptLine split_line(std::string_view line) {
  ScriptLine result;
  if (line.size() < 2) return result;
  result.command = line.substr(0, 2);
  std::string_view rest = line.substr(2);
  // Empty fields are kept, the last one too: "PT1||" gives "1", "" and "".
  while (result.fields.size() < kMaxFields) {
    size_t bar = rest.find('|');
    result.fields.push_back(rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }
  return result;
}

float number_field(std::string_view field) {
  const bool negative = skip_to_digits(field);
  // Only digits or a point may start the number: no "inf", "nan" or hex forms.
  if (field.empty() || !(is_digit(field[0]) || (field[0] == '.' && field.size() > 1 && is_digit(field[1]))))
    return 0;
  float value = 0;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value,
                                      std::chars_format::general);
  if (error != std::errc() || !std::isfinite(value)) return 0;
  return negative ? -value : value;
}

int integer_field(std::string_view field) {
  const bool negative = skip_to_digits(field);
  long long value = 0;
  for (char c : field) {
    if (!is_digit(c)) break;
    // Clamping at each digit keeps the product far inside long long; "-99999999999" gives
    // -2147483647.
    value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace brenvox::stampa
