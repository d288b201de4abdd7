// Numbers written with a digit pattern (see number_pattern.h).
#include "controls/common/number_pattern.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace brenvox::controls {
namespace {

struct PatternShape {
  int decimals = 0;      // digits after the point
  int shown_digits = 0;  // integer digits always shown ("0")
  bool grouped = false;
};

PatternShape shape_of(std::string_view pattern) {
  PatternShape shape;
  const std::size_t point = pattern.find('.');
  const std::string_view whole = pattern.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
  for (char c : fraction) shape.decimals += (c == '0' || c == '#') ? 1 : 0;
  for (char c : whole) shape.shown_digits += c == '0' ? 1 : 0;
  shape.grouped = whole.find(',') != std::string_view::npos;
  return shape;
}

// `all` holds the magnitude's digits, the last `shape.decimals` of them
// after the point.
std::string lay_out(std::string all, bool negative, const PatternShape& shape) {
  const std::size_t decimals = std::size_t(shape.decimals);
  if (all.size() <= decimals) all.insert(0, decimals + 1 - all.size(), '0');
  std::string integer = all.substr(0, all.size() - decimals);
  const std::string decimal_part = all.substr(all.size() - decimals);
  // Leading zeros go down to the digits the pattern always shows.
  const std::size_t first = integer.find_first_not_of('0');
  integer = first == std::string::npos ? std::string() : integer.substr(first);
  if (integer.size() < std::size_t(shape.shown_digits)) integer.insert(0, std::size_t(shape.shown_digits) - integer.size(), '0');

  const bool zero = all.find_first_not_of('0') == std::string::npos;
  std::string text = negative && !zero ? "-" : "";
  for (std::size_t i = 0; i < integer.size(); ++i) {
    if (shape.grouped && i > 0 && (integer.size() - i) % 3 == 0) text += '.';
    text += integer[i];
  }
  if (decimals > 0) {
    text += ',';
    text += decimal_part;
  }
  return text;
}

}  // namespace

std::string format_number(double value, std::string_view pattern) {
  const PatternShape shape = shape_of(pattern);
  // Rounded at the decimals asked for, halves away from zero; the tiny
  // nudge keeps 2.675 (stored as 2.67499...) at 2.68 as written.
  const double scale = std::pow(10.0, shape.decimals);
  double scaled = std::fabs(value) * scale;
  scaled = std::floor(scaled + 0.5 + scaled * 1e-15);
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", scaled);
  return lay_out(digits, value < 0, shape);
}

std::string format_decimal(std::int64_t units, int scale, std::string_view pattern) {
  const PatternShape shape = shape_of(pattern);
  // The magnitude as a wider integer, so that the most negative count and
  // the added places cannot overflow.
  __int128 magnitude = units < 0 ? -__int128{units} : __int128{units};
  for (int s = scale; s < shape.decimals; ++s) magnitude *= 10;
  if (scale > shape.decimals) {
    __int128 divisor = 1;
    for (int s = shape.decimals; s < scale; ++s) divisor *= 10;
    magnitude = (magnitude + divisor / 2) / divisor;
  }
  std::string digits;
  do {
    digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude > 0);
  return lay_out(digits, units < 0, shape);
}

}  // namespace brenvox::controls
