/*
 * Turns typed text into pieces of DAL text by doubling quotes and by rebuilding numbers character
 * by character.
 */
#include "controls/inputfield/dal_text_pieces.h"

namespace brenvox::fendrix {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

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
  // Leaving here on an empty or all-blank text guarantees that text[0] below exists.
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
  // A leftover character, such as a grouping dot's second separator in "1.234,5", refuses the
  // whole text, and so does a sign or a separator without digits.
  if (i != text.size() || (integer.empty() && decimals.empty())) return std::nullopt;
  // ",5" becomes "0.5" and "5," becomes "5", so a point always has digits on both sides.
  std::string number = sign + (integer.empty() ? "0" : integer);
  if (!decimals.empty()) number += "." + decimals;
  return number;
}

}  // namespace brenvox::fendrix
