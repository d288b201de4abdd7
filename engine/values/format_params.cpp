/*
 * Keeps one format block per thread and turns textual pictures and name lists into its fields.
 * Name lists go through a shared splitter; a money picture is read by a parser that hands the
 * currency text and the number part to two smaller ones, passing along the position and the count
 * of characters left. The parsers build their result in locals and store it on success, so
 * rejected text leaves the old format in place.
 */
#include "engine/values/format_params.h"

#include <cstring>

namespace brenvox {

namespace {

thread_local FormatParameterBlock tls_running = [] {
  FormatParameterBlock b;
  format_params_defaults(b);
  return b;
}();

// Splits text at '+' into exactly N non-empty names and records the longest length. With N of 2,
// "AM+PM" gives two names and width 2, while "AM+" and "AM+PM+X" return 0.
template <std::size_t N>
int names_parse(std::array<std::string, N>& names, std::uint16_t& width, const char* text) {
  if (!text) return 0;
  std::array<std::string, N> parsed;
  std::size_t longest = 0;
  const char* p = text;
  for (std::size_t i = 0; i < N; ++i) {
    const char* end = std::strchr(p, '+');
    const bool last = i + 1 == N;
    if (last ? end != nullptr : end == nullptr) return 0;
    const std::size_t len = last ? std::strlen(p) : static_cast<std::size_t>(end - p);
    if (len == 0) return 0;
    parsed[i].assign(p, len);
    if (len > longest) longest = len;
    p = last ? p + len : end + 1;
  }
  names = std::move(parsed);
  width = static_cast<std::uint16_t>(longest);
  return 1;
}

// Conversions read the block all the time; reaching tls_running itself
// goes through its initialisation guard, the pointer is a plain load.
[[gnu::tls_model("initial-exec")]] thread_local FormatParameterBlock* tls_running_at = nullptr;

}  // namespace

// The first call in a thread caches the block's address. Setting a new format assigns into that
// same object, so the pointer and references handed out earlier stay valid and see the new values.
FormatParameterBlock& running_format() {
  if (!tls_running_at) tls_running_at = &tls_running;
  return *tls_running_at;
}
void set_running_format(const FormatParameterBlock& block) { tls_running = block; }

void format_params_defaults(FormatParameterBlock& b) {
  b.justify_numbers_left = 0;
  b.justify_dates_left = 1;
  b.justify_text_left = 1;
  b.fill_char = ' ';
  b.base_year = 1900;
  b.time_has_am_pm = 0;
  b.timestamp_has_am_pm = 0;
  b.dates.timestamp_letter_case = false;
  month_names_parse(b, kDefaultMonthNames);
  day_names_parse(b, kDefaultDayNames);
  am_pm_names_parse(b, kDefaultAmPmNames);
  b.dates.date_picture = kDefaultDatePicture;
  b.dates.time_picture = kDefaultTimePicture;
  b.dates.timestamp_picture = kDefaultTimestampPicture;
  decimal_format_set(b.number, kDefaultNumberPicture);
  money_format_set(b.money, kDefaultMoneyPicture);
}

int month_names_parse(FormatParameterBlock& b, const char* text) {
  return names_parse(b.dates.month_names, b.month_name_width, text);
}

// The names pass through a fixed array so that exactly seven are required before day_names is
// replaced.
int day_names_parse(FormatParameterBlock& b, const char* text) {
  std::array<std::string, 7> names;
  if (!names_parse(names, b.day_name_width, text)) return 0;
  b.dates.day_names.assign(names.begin(), names.end());
  return 1;
}

int am_pm_names_parse(FormatParameterBlock& b, const char* text) {
  return names_parse(b.dates.am_pm_names, b.am_pm_width, text);
}

// Reads pictures such as "9,999.99" or "[9,999][.99]", where brackets mark an optional integer
// digit or point. Text behind the picture is left for the caller: the result points at it and
// remaining counts it. On failure the result is null and neither output changes.
const char* number_picture_parse(NumberFormat& out, std::size_t& remaining, const char* text) {
  const char* p = text;
  const char* end = text + remaining;
  auto peek = [&]() -> int { return p < end ? static_cast<unsigned char>(*p) : -1; };
  NumberFormat f;
  f.flags = 0;
  f.fraction_pad = 0;
  const bool integer_optional = peek() == '[';
  if (integer_optional) ++p;
  else f.flags |= NumberFormat::kIntegerDigit;
  if (peek() != '9') return nullptr;
  ++p;
  if (peek() < 0) return nullptr;
  // A second "9" means no separator and is itself part of the group.
  const bool separator = *p != '9';
  f.thousands = separator ? *p : 0;
  ++p;
  // Both forms need four nines: "9,999" has three still to read here, "9999" has two.
  for (int i = separator ? 0 : 1; i < 3; ++i) {
    if (peek() != '9') return nullptr;
    ++p;
  }
  if (integer_optional) {
    if (peek() != ']') return nullptr;
    ++p;
  }
  const bool point_optional = peek() == '[';
  if (point_optional) ++p;
  else f.flags |= NumberFormat::kPointAlways;
  if (peek() < 0) return nullptr;
  f.point = *p++;
  const int fill = peek();
  if (fill < ' ' || fill > '_') return nullptr;
  if (fill == ' ' || fill == '*') f.fraction_fill = static_cast<char>(fill);
  else if (fill == '0' || fill == '9') f.fraction_fill = '0';
  else if (fill == '_') f.fraction_fill = 0;
  else return nullptr;
  ++p;
  // The end of the text is no pad character.
  const int pad = peek();
  // The pad is optional, and another character, such as ']' or a currency letter, stays unread. A
  // space is taken as pad, so in "9,999.9 USD" the currency starts at the U.
  if (pad >= 0 && pad < 96) {
    if (pad == ' ' || pad == 0) { f.fraction_pad = ' '; ++p; }
    else if (pad == '*') { f.fraction_pad = '*'; ++p; }
    else if (pad == '0' || pad == '9') { f.fraction_pad = '0'; ++p; }
    else if (pad == '_') { f.fraction_pad = 0; ++p; }
  }
  if (point_optional) {
    if (peek() != ']') return nullptr;
    ++p;
  }
  out = f;
  remaining = static_cast<std::size_t>(end - p);
  return p;
}

// Unquoted text ends before '-', '9', '[' or a parenthesis; quoted text may contain these but must
// be closed by the same quote. Empty text is accepted.
const char* currency_text_parse(char out[8], std::size_t& remaining, const char* text) {
  const char* p = text;
  const char* end = text + remaining;
  char quote = 0;
  if (p < end && (*p == '"' || *p == '\'')) quote = *p++;
  char buf[8] = {};
  std::size_t n = 0;
  while (p < end) {
    const char c = *p;
    if (quote ? c == quote : (c == '-' || c == '9' || c == '[' || c == '(' || c == ')')) break;
    // Six characters at most, so the zero-filled buffer keeps its terminator for strlen.
    if (n == 6) return nullptr;
    buf[n++] = c;
    ++p;
  }
  if (quote) {
    if (p >= end) return nullptr;
    ++p;
  }
  std::memcpy(out, buf, sizeof buf);
  remaining = static_cast<std::size_t>(end - p);
  return p;
}

// The sign style follows from the parentheses: "$-9,999.99" and "$9,999.99" use a minus,
// "($9,999.99)" encloses the currency, and "$(9,999.99)" encloses the number alone. The currency
// may also come last, as in "(9,999.99$)" or "(9,999.99)$".
const char* money_picture_parse(MoneyFormat& out, std::size_t& remaining, const char* text) {
  const char* p = text;
  std::size_t left = remaining;
  auto peek = [&]() -> int { return left > 0 ? static_cast<unsigned char>(*p) : -1; };
  // p and left must move together, because peek tests left before it reads p.
  auto take = [&]() { ++p; --left; };
  MoneyFormat m;
  m.flags = 0;
  const bool parens = peek() == '(';
  if (parens) take();
  else m.flags |= MoneyFormat::kMinusSign;
  bool open_inside = false;
  // A picture starting with '[' also comes this way and gets an empty currency, since '[' ends
  // that text at once.
  if (peek() != '-' && peek() != '9') {
    m.flags |= MoneyFormat::kCurrencyFirst;
    p = currency_text_parse(m.currency, left, p);
    if (!p) return nullptr;
    if (peek() == '(') {
      if (parens) return nullptr;
      take();
      open_inside = true;
      m.flags &= ~(MoneyFormat::kMinusSign | MoneyFormat::kParensEncloseCurrency);
    } else {
      m.flags |= MoneyFormat::kParensEncloseCurrency;
    }
  }
  if (peek() == '-') {
    // A minus inside parentheses would give two sign styles, so "(-9,999.99)" is refused.
    if (!(m.flags & MoneyFormat::kMinusSign)) return nullptr;
    take();
  }
  p = number_picture_parse(m.number, left, p);
  if (!p) return nullptr;
  const bool in_parens = parens || open_inside;
  if (!(m.flags & MoneyFormat::kCurrencyFirst)) {
    // A ')' directly behind the number leaves the currency outside; otherwise it must follow the
    // currency.
    if (peek() == ')') {
      if (!in_parens) return nullptr;
      take();
      m.flags &= ~MoneyFormat::kParensEncloseCurrency;
    } else {
      m.flags |= MoneyFormat::kParensEncloseCurrency;
    }
    p = currency_text_parse(m.currency, left, p);
    if (!p) return nullptr;
    if (!(m.flags & MoneyFormat::kMinusSign) && (m.flags & MoneyFormat::kParensEncloseCurrency)) {
      if (peek() != ')') return nullptr;
      take();
    }
  } else if (in_parens) {
    if (peek() != ')') return nullptr;
    take();
  }
  out = m;
  remaining = left;
  return p;
}

int decimal_format_set(NumberFormat& out, const char* text) {
  if (!text) return 0;
  std::size_t left = std::strlen(text);
  // The shortest picture, "9999.9", has six characters.
  if (left < 6) return 0;
  NumberFormat f;
  if (!number_picture_parse(f, left, text) || left != 0) return 0;
  out = f;
  return 1;
}

int money_format_set(MoneyFormat& out, const char* text) {
  if (!text) return 0;
  std::size_t left = std::strlen(text);
  if (left < 6) return 0;
  MoneyFormat m;
  // Unread characters fail the whole picture, which is why the result goes to a local first.
  if (!money_picture_parse(m, left, text) || left != 0) return 0;
  out = m;
  return 1;
}

}  // namespace brenvox
