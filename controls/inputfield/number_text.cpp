/*
 * Converts between numbers and the two texts of a number field, and reads numbers from the start
 * of typed text. canonical_number makes the text that display_number rearranges by characters
 * alone, without going back through a double. The two readers stop at the first character that
 * does not fit.
 */
#include "controls/inputfield/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace brenvox::fendrix {

namespace {

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Decimals a double can show meaningfully; more only prints noise.
constexpr int kMaxDecimals = 17;

}  // namespace

std::string canonical_number(double value, int decimals) {
  if (!std::isfinite(value)) value = 0.0;
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  // The largest double has 309 digits before the point; with sign, point, 17 decimals and the
  // terminator that makes 329 characters.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string display_number(std::string_view canonical, bool grouped) {
  std::string_view sign;
  if (!canonical.empty() && canonical.front() == '-') {
    sign = "-";
    canonical.remove_prefix(1);
  }
  const std::size_t point = canonical.find('.');
  const std::string_view whole = canonical.substr(0, point);
  std::string out(sign);
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A point goes in where the digits left are a multiple of three: in "1234" at i = 1 three are
    // left, giving "1.234". `i > 0` keeps "123" from becoming ".123".
    if (grouped && i > 0 && (whole.size() - i) % 3 == 0) out += '.';
    out += whole[i];
  }
  if (point != std::string_view::npos) {
    out += ',';
    out += canonical.substr(point + 1);
  }
  return out;
}

int leading_int(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    // The cap lies beyond the int range, so the clamp below still yields the int limit of the
    // right sign.
    value = std::min(value * 10 + (text[i] - '0'), 1LL << 32);  // saturates instead of overflowing
  }
  value = negative ? -value : value;
  return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

double leading_double(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_space(text[i])) ++i;
  bool negative = false;
  // The sign is taken here because from_chars does not accept a leading "+".
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Only the decimal forms: no "inf", "nan" or hexadecimal, which no field means.
  if (i >= text.size() || !(is_digit(text[i]) || text[i] == '.')) return 0.0;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                            std::chars_format::general);
  if (error == std::errc::result_out_of_range) return 0.0;
  if (error != std::errc()) return 0.0;
  (void)end;
  return negative ? -value : value;
}

}  // namespace brenvox::fendrix
