// The forms' value and its conversions (see form_value.h).
#include "controls/common/form_value.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace brenvox::controls {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// A Currency payload counts ten-thousandths, so 12500 units are 1.25.
constexpr std::int64_t kCurrencyScale = 10000;

// Days from 1/1/1970 of a proleptic Gregorian date (Howard Hinnant's rule).
std::int64_t days_from_civil(int year, int month, int day) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last, where it shifts no later month.
  const int y = year - (month <= 2 ? 1 : 0);
  // Division cuts toward zero; taking 399 off a negative year first makes it round down, so yoe
  // stays within 0 to 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The constant makes 1/1/1970 day 0: that date has era 4 and doe 135080, and 4 * 146097 + 135080
  // is 719468.
  return static_cast<std::int64_t>(era) * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same March-based year.
void civil_from_days(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  // Rounds down for negative days as well, which keeps doe within one 400-year era, 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int doe = static_cast<int>(z - era * 146097);
  const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted in the preceding March-based year, so they get the 1 back.
  year = static_cast<int>(yoe + era * 400) + (month <= 2 ? 1 : 0);
}

// Serial 0 stands for this day. FormValue::date subtracts it and as_date_parts adds it, so the two
// must share it to stay each other's inverse.
const std::int64_t kSerialEpoch = days_from_civil(1899, 12, 30);

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  // The table is indexed unchecked, so month must be 1 to 12; FormValue::date tests the month
  // before it calls this.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leap_year(year) ? 29 : kDays[month - 1];
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// printf's %G with the given significant digits: the form the forms show
// numbers in ("1E+15", "0,001"), with "." still as the point.
std::string significant_digits(double value, int digits) {
  if (value == 0) return "0";  // also -0
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
  return buffer;
}

std::string currency_text(std::int64_t units, char point) {
  const bool negative = units < 0;
  // Through unsigned so that the lowest value negates cleanly.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / kCurrencyScale);
  // Adding 10000 and dropping the first digit keeps the leading zeros: 10500 units leave 500, then
  // "10500", "0500" and finally "05", for "1,05".
  std::string decimals = std::to_string(magnitude % kCurrencyScale + kCurrencyScale).substr(1);
  while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
  if (!decimals.empty()) text += point + decimals;
  return text;
}

// Holds for 0 to 99 only; anything else gives characters that are no digits.
std::string two_digits(int n) { return std::string{char('0' + n / 10), char('0' + n % 10)}; }

std::string date_text(const FormValue& value) {
  const DateParts p = value.as_date_parts();
  const double serial = value.as_date_serial();
  const bool has_day = std::trunc(serial) != 0;
  const bool has_time = p.hour != 0 || p.minute != 0 || p.second != 0;
  std::string text;
  // A bare time such as serial 0.5 shows as "12:00:00" without a date, but serial 0 has neither
  // part and shows its day, "30/12/1899".
  if (has_day || !has_time) {
    char year[8];
    std::snprintf(year, sizeof year, "%04d", p.year);
    text = two_digits(p.day) + "/" + two_digits(p.month) + "/" + year;
  }
  if (has_time) {
    if (!text.empty()) text += ' ';
    text += two_digits(p.hour) + ":" + two_digits(p.minute) + ":" + two_digits(p.second);
  }
  return text;
}

// The Italian display form of a number: sign, digits with optional "."
// between groups, optional "," and decimals, optional exponent.
std::optional<double> italian_number(std::string_view text) {
  // The whole text must be a number. It is rewritten with "." as the point for strtod, so
  // "1.234,5E2" becomes "1234.5E2" and gives 123450.
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_blank(text[i])) ++i;
  std::string plain;
  if (i < n && (text[i] == '-' || text[i] == '+')) plain += text[i++];
  bool digits = false;
  for (; i < n && (is_digit(text[i]) || text[i] == '.'); ++i) {
    if (text[i] == '.') continue;  // thousands separator
    plain += text[i];
    digits = true;
  }
  if (i < n && text[i] == ',') {
    plain += '.';
    for (++i; i < n && is_digit(text[i]); ++i) {
      plain += text[i];
      digits = true;
    }
  }
  if (!digits) return std::nullopt;
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    plain += 'E';
    ++i;
    if (i < n && (text[i] == '-' || text[i] == '+')) plain += text[i++];
    // An exponent letter without digits refuses the text here, while leading_number_text just
    // leaves such an exponent out.
    if (i == n || !is_digit(text[i])) return std::nullopt;
    for (; i < n && is_digit(text[i]); ++i) plain += text[i];
  }
  while (i < n && is_blank(text[i])) ++i;
  // Anything left over, such as a unit after the number, makes the text no number.
  if (i != n) return std::nullopt;
  const double value = std::strtod(plain.c_str(), nullptr);
  // An exponent too large for a double comes back from strtod as infinity.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Reads an unsigned number of 1 to max_digits digits at text[i].
std::optional<int> read_digits(std::string_view text, std::size_t& i, std::size_t max_digits) {
  // i is the caller's own position and ends after the digits read. A digit beyond max_digits stays
  // unread, so the caller's next test meets it and fails.
  const std::size_t start = i;
  int value = 0;
  while (i < text.size() && is_digit(text[i]) && i - start < max_digits) value = value * 10 + (text[i++] - '0');
  if (i == start) return std::nullopt;
  return value;
}

}  // namespace

FormValue FormValue::null() { return {ValueKind::Null, std::monostate{}}; }
// Stored as 32 bits, so that as_long can read Integer and Long from the same alternative.
FormValue FormValue::integer(std::int16_t v) { return {ValueKind::Integer, std::int32_t{v}}; }
FormValue FormValue::long_integer(std::int32_t v) { return {ValueKind::Long, v}; }
// Widened to double for storage; the kind alone remembers that only 7 digits are to be shown.
FormValue FormValue::single(float v) { return {ValueKind::Single, double{v}}; }
FormValue FormValue::real(double v) { return {ValueKind::Double, v}; }
FormValue FormValue::currency_units(std::int64_t units) { return {ValueKind::Currency, units}; }
FormValue FormValue::date_serial(double days) { return {ValueKind::Date, days}; }
FormValue FormValue::text(std::string cp1252) { return {ValueKind::Text, std::move(cp1252)}; }
FormValue FormValue::boolean(bool v) { return {ValueKind::Boolean, v}; }

std::optional<FormValue> FormValue::date(const DateParts& p) {
  // The month is tested before the day because days_in_month uses it as an index.
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > days_in_month(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
      p.second < 0 || p.second > 59) {
    return std::nullopt;
  }
  const auto day = static_cast<double>(days_from_civil(p.year, p.month, p.day) - kSerialEpoch);
  // A fraction of a day: 29/12/1899 06:00 is day -1 with time 0.25, and its serial is -1.25.
  const double time = (p.hour * 3600 + p.minute * 60 + p.second) / kSecondsPerDay;
  // Before the epoch the fraction still counts forward from midnight of the
  // day, so it is subtracted from the negative day number.
  return date_serial(day >= 0 ? day + time : day - time);
}

bool FormValue::is_number() const {
  switch (kind_) {
    case ValueKind::Integer:
    case ValueKind::Long:
    case ValueKind::Single:
    case ValueKind::Double:
    case ValueKind::Currency:
      return true;
    default:
      return false;
  }
}

std::int32_t FormValue::as_long() const {
  // Single, Double and Date share the double alternative, so std::get cannot tell them apart. The
  // kind assertions in these getters do, in builds that keep assertions.
  assert(kind_ == ValueKind::Integer || kind_ == ValueKind::Long);
  return std::get<std::int32_t>(payload_);
}
double FormValue::as_double() const {
  assert(kind_ == ValueKind::Single || kind_ == ValueKind::Double);
  return std::get<double>(payload_);
}
std::int64_t FormValue::as_currency_units() const {
  assert(kind_ == ValueKind::Currency);
  return std::get<std::int64_t>(payload_);
}
double FormValue::as_date_serial() const {
  assert(kind_ == ValueKind::Date);
  return std::get<double>(payload_);
}
const std::string& FormValue::as_text() const {
  assert(kind_ == ValueKind::Text);
  return std::get<std::string>(payload_);
}
bool FormValue::as_boolean() const {
  assert(kind_ == ValueKind::Boolean);
  return std::get<bool>(payload_);
}

DateParts FormValue::as_date_parts() const {
  const double serial = as_date_serial();
  // Cutting toward zero matches how FormValue::date builds serials before the epoch: -1.25 splits
  // into day -1 and 0.25 counted forward, which is 06:00.
  auto day = static_cast<std::int64_t>(std::trunc(serial));
  // Rounding to whole seconds absorbs the binary error of the fraction, which could otherwise show
  // a time one second short.
  auto seconds = static_cast<std::int64_t>(std::llround(std::fabs(serial - std::trunc(serial)) * kSecondsPerDay));
  if (seconds >= 86400) {  // rounded up to the next midnight
    seconds = 0;
    day += serial < 0 ? -1 : 1;
  }
  DateParts p;
  civil_from_days(day + kSerialEpoch, p.year, p.month, p.day);
  p.hour = static_cast<int>(seconds / 3600);
  p.minute = static_cast<int>(seconds / 60 % 60);
  p.second = static_cast<int>(seconds % 60);
  return p;
}

bool is_blank_value(const FormValue& value) {
  switch (value.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null:
      return true;
    case ValueKind::Integer:
    case ValueKind::Long:
      return value.as_long() == 0;
    case ValueKind::Single:
    case ValueKind::Double:
      return value.as_double() == 0;
    case ValueKind::Text:
      return value.as_text().empty();
    // Currency, Date and Boolean are not blank whatever they hold, so a Currency of 0 differs here
    // from a Long of 0.
    default:
      return false;
  }
}

std::string display_text(const FormValue& value) {
  std::string text;
  switch (value.kind()) {
    case ValueKind::Empty:
    case ValueKind::Null:
      return "";
    case ValueKind::Integer:
    case ValueKind::Long:
      return std::to_string(value.as_long());
    case ValueKind::Single:
      // Seven digits hide what widening a float brings in: 0.1 stays "0,1" and does not show as
      // "0,100000001490116".
      text = significant_digits(value.as_double(), 7);
      break;
    case ValueKind::Double:
      text = significant_digits(value.as_double(), 15);
      break;
    case ValueKind::Currency:
      return currency_text(value.as_currency_units(), ',');
    case ValueKind::Date:
      return date_text(value);
    case ValueKind::Text:
      return value.as_text();
    case ValueKind::Boolean:
      return value.as_boolean() ? "True" : "False";
  }
  // Only Single and Double get this far; the other kinds have returned, so a "." inside a Text
  // value is left alone.
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  return text;
}

namespace {

// Turns %G text into the plain form: a leading blank for values from 0 up,
// no 0 before the point.
std::string plain_form(std::string text) {
  if (text[0] != '-') text.insert(text.begin(), ' ');
  // Position 0 now holds a blank or a "-", so one test serves both signs: "0.5" becomes " .5" and
  // "-0.5" becomes "-.5".
  if (text.compare(1, 2, "0.") == 0) text.erase(1, 1);
  return text;
}

}  // namespace

std::string plain_number_text(double value) { return plain_form(significant_digits(value, 15)); }

std::optional<std::string> plain_number_text(const FormValue& value) {
  switch (value.kind()) {
    case ValueKind::Integer:
    case ValueKind::Long:
      return plain_form(std::to_string(value.as_long()));
    case ValueKind::Single:
      return plain_form(significant_digits(value.as_double(), 7));
    case ValueKind::Currency:
      return plain_form(currency_text(value.as_currency_units(), '.'));
    default:
      break;
  }
  // Takes the remaining kinds: Empty gives " 0", True gives "-1", and Null or a text that is no
  // number gives nullopt.
  const std::optional<double> number = to_number(value);
  if (!number) return std::nullopt;
  return plain_number_text(*number);
}

namespace {

// The longest prefix of the text, blanks skipped, of the form
// [sign] digits [. digits] [E|D [sign] digits], the exponent written E;
// empty when it holds no digit.
std::string leading_number_text(std::string_view text) {
  std::string compact;
  for (char c : text) {
    // Blanks between digits go too, so "1 234" reads as 1234. italian_to_plain_form relies on this
    // when it turns separators into blanks.
    if (!is_blank(c)) compact += c;
  }
  std::size_t i = 0;
  const std::size_t n = compact.size();
  std::string number;
  if (i < n && (compact[i] == '-' || compact[i] == '+')) number += compact[i++];
  bool digits = false;
  for (; i < n && is_digit(compact[i]); ++i, digits = true) number += compact[i];
  if (i < n && compact[i] == '.') {
    number += '.';
    for (++i; i < n && is_digit(compact[i]); ++i, digits = true) number += compact[i];
  }
  if (!digits) return {};
  if (i < n && (compact[i] == 'E' || compact[i] == 'e' || compact[i] == 'D' || compact[i] == 'd')) {
    std::string exponent = "E";
    std::size_t j = i + 1;
    if (j < n && (compact[j] == '-' || compact[j] == '+')) exponent += compact[j++];
    const std::size_t first_digit = j;
    for (; j < n && is_digit(compact[j]); ++j) exponent += compact[j];
    // The exponent joins only when it has digits. In "12 euro" the "e" looks like one, but no
    // digit follows, and the number stays "12".
    if (j > first_digit) number += exponent;
  }
  return number;
}

// The Italian form brought to the plain one: "." groups, so it goes; the
// first "," is the point.
void italian_to_plain_form(std::string& text) {
  for (char& c : text) {
    // A blank takes the place of the separator, so the text keeps its length and
    // leading_number_text skips it.
    if (c == '.') c = ' ';
  }
  // Only the first comma is changed; a second one ends the number, so "1,5,3" reads as 1.5.
  if (const std::size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
}

}  // namespace

double leading_number(std::string_view text) {
  const std::string number = leading_number_text(text);
  if (number.empty()) return 0;
  const double value = std::strtod(number.c_str(), nullptr);
  // A number too large for a double counts as 0, the same as a text without one.
  return std::isfinite(value) ? value : 0;
}

std::string italian_number_text(std::string_view text) {
  std::string plain(text);
  italian_to_plain_form(plain);
  return leading_number_text(plain);
}

double parse_italian_number(std::string& text) {
  // Rewrites the caller's own string: "1.234,5" is left as "1 234.5". italian_number_text works on
  // a copy instead.
  italian_to_plain_form(text);
  return leading_number(text);
}

std::optional<double> to_number(const FormValue& value) {
  switch (value.kind()) {
    case ValueKind::Empty:
      return 0.0;
    case ValueKind::Null:
      return std::nullopt;
    case ValueKind::Integer:
    case ValueKind::Long:
      return double(value.as_long());
    case ValueKind::Single:
    case ValueKind::Double:
      return value.as_double();
    case ValueKind::Currency:
      return double(value.as_currency_units()) / kCurrencyScale;
    case ValueKind::Date:
      return value.as_date_serial();
    case ValueKind::Text:
      // The strict reading: unlike leading_number, it refuses a text with anything after the
      // number.
      return italian_number(value.as_text());
    case ValueKind::Boolean:
      // True counts as -1, not 1, which matters wherever a Boolean enters a sum.
      return value.as_boolean() ? -1.0 : 0.0;
  }
  return std::nullopt;
}

// Ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; the Decimal functions round
// halves away from zero instead.
std::optional<std::int32_t> round_to_long(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // nearbyint rounds in the default mode, to nearest with ties to even.
  const double rounded = std::nearbyint(value);
  // Tested while still a double, because casting an out-of-range value to an integer is undefined.
  if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(rounded);
}

std::optional<FormValue> date_from_display_text(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && is_blank(text[i])) ++i;
  DateParts p;
  const auto day = read_digits(text, i, 2);
  // The bound is tested before text[i++] reads, so a text that ends after the day fails without
  // reading past its end.
  if (!day || i >= n || text[i++] != '/') return std::nullopt;
  const auto month = read_digits(text, i, 2);
  if (!month || i >= n || text[i++] != '/') return std::nullopt;
  const std::size_t year_start = i;
  const auto year = read_digits(text, i, 4);
  if (!year) return std::nullopt;
  const std::size_t year_digits = i - year_start;
  if (year_digits == 2) {
    // Two-digit years split at 30: "29" is 2029 and "30" is 1930.
    p.year = *year < 30 ? 2000 + *year : 1900 + *year;
  } else if (year_digits == 4) {
    p.year = *year;
  } else {
    // Years of one or three digits are refused. Of a longer one four digits are read, and the
    // fifth fails the test for leftovers at the end.
    return std::nullopt;
  }
  p.day = *day;
  p.month = *month;
  if (i < n && text[i] == ' ') {
    std::size_t j = i;
    while (j < n && is_blank(text[j])) ++j;
    // Without a digit after the blanks there is no time part: i stays where it was, and the
    // closing checks accept blanks and refuse anything else.
    if (j < n && is_digit(text[j])) {
      i = j;
      const auto hour = read_digits(text, i, 2);
      if (!hour || i >= n || text[i++] != ':') return std::nullopt;
      const auto minute = read_digits(text, i, 2);
      if (!minute) return std::nullopt;
      p.hour = *hour;
      p.minute = *minute;
      if (i < n && text[i] == ':') {
        ++i;
        const auto second = read_digits(text, i, 2);
        if (!second) return std::nullopt;
        p.second = *second;
      }
    }
  }
  while (i < n && is_blank(text[i])) ++i;
  if (i != n) return std::nullopt;
  // Only the form was checked so far; FormValue::date tests the ranges and gives nullopt for a day
  // such as 31/02/2024.
  return FormValue::date(p);
}

}  // namespace brenvox::controls
