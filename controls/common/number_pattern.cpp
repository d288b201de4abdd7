// Numbers written with a digit pattern (see number_pattern.h).
#include "controls/common/number_pattern.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace brenvox::controls {

std::string format_number(double value, std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  const std::string_view whole = pattern.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
  int decimals = 0;
  for (char c : fraction) decimals += (c == '0' || c == '#') ? 1 : 0;
  int shown_digits = 0;
  for (char c : whole) shown_digits += c == '0' ? 1 : 0;
  const bool grouped = whole.find(',') != std::string_view::npos;

  // Rounded at the decimals asked for, halves away from zero; the tiny
  // nudge keeps 2.675 (stored as 2.67499...) at 2.68 as written.
  const double scale = std::pow(10.0, decimals);
  double scaled = std::fabs(value) * scale;
  scaled = std::floor(scaled + 0.5 + scaled * 1e-15);
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", scaled);
  std::string all = digits;
  if (int(all.size()) <= decimals) all.insert(0, std::size_t(decimals + 1 - int(all.size())), '0');
  std::string integer = all.substr(0, all.size() - std::size_t(decimals));
  const std::string decimal_part = all.substr(all.size() - std::size_t(decimals));
  // Leading zeros go down to the digits the pattern always shows.
  const std::size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? std::string() : integer.substr(first);
  if (integer.size() < std::size_t(shown_digits)) integer.insert(0, std::size_t(shown_digits) - integer.size(), '0');

  std::string text = value < 0 && scaled != 0 ? "-" : "";
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (grouped && i > 0 && (integer.size() - i) % 3 == 0) text += '.';
    text += integer[i];
  }
  if (decimals > 0) {
    text += ',';
    text += decimal_part;
  }
  return text;
}

}  // namespace brenvox::controls
