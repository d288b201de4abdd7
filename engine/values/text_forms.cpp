/*
 * Converts booleans, integers and floats to text and text back to them. The writers build their
 * text in a small buffer or pick a constant and finish in put_text, which checks it against the
 * room that *length gives. The readers first cut the source at its first zero byte; the number
 * readers then let number_text_scan judge the syntax, so their parsing only meets text of a known
 * shape. For the number readers *length is the width of the target on entry and stays so on
 * success. A failed conversion sets *length to 0 and returns an error code.
 */
#include "engine/values/text_forms.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/names.h"
#include "engine/values/format_params.h"
#include "engine/values/number_image.h"
#include "engine/wire/type_word.h"

namespace brenvox {

namespace {

// White space is the blank and the codes 9 to 13 (tab to carriage return), tested by value so that
// no locale takes part.
bool is_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_word_char(unsigned char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Copies text with its zero byte when there is room; -413 when it does not fit.
ErrorCode put_text(std::uint32_t* length, std::uint8_t* target, const char* text, std::size_t n) {
  // A text that fills the target exactly is accepted but gets no zero byte, so callers must go by
  // *length and not look for the end.
  if (n > *length) {
    *length = 0;
    return err::kSizeOverflowInConversion;
  }
  std::memcpy(target, text, n);
  if (n < *length) target[n] = 0;
  *length = static_cast<std::uint32_t>(n);
  return 0;
}

// The source need not hold a zero byte: without one the whole source_length counts as text.
std::size_t text_length(std::uint32_t source_length, const std::uint8_t* source) {
  const void* z = std::memchr(source, 0, source_length);
  return z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - source) : source_length;
}

ErrorCode integer_to_text(std::uint32_t* length, std::uint8_t* target, std::uint32_t width,
                          const std::uint8_t* source, bool is_signed) {
  if (width != 1 && width != 2 && width != 4) {
    *length = 0;
    return err::kIllegalTypeInConversion;
  }
  // The longest text of a 4-byte integer is "-2147483648", 11 characters, so to_chars has room
  // enough and its result goes unchecked.
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, int_image_read(source, width, is_signed));
  return put_text(length, target, buf, static_cast<std::size_t>(r.ptr - buf));
}

// Copies the bytes instead of casting the pointer, because the source may lie at any alignment.
// Any width but 4 reads 8 bytes, so the caller checks the width first.
double read_float(std::uint32_t width, const std::uint8_t* source) {
  if (width == 4) {
    float f;
    std::memcpy(&f, source, 4);
    return f;
  }
  double d;
  std::memcpy(&d, source, 8);
  return d;
}

// Shared by float_to_text and float_text_check, which differ only in check: it decides whether an
// infinity or NaN becomes an error or a word such as "INF".
ErrorCode float_text(std::uint32_t* length, std::uint8_t* target, std::uint32_t width,
                     const std::uint8_t* source, bool check) {
  if (width != 4 && width != 8) {
    *length = 0;
    return err::kIllegalTypeInConversion;
  }
  const double value = read_float(width, source);
  FloatDigits d;
  // A 4-byte float is written with 7 significant digits and an 8-byte one with 15; more digits
  // would show the rounding of the binary form, as in 0.1 turning into 0.10000000000000001.
  if (!float_digits(value, width == 4 ? 7 : 15, d)) {
    if (check) {
      *length = 0;
      if (std::isnan(value)) return err::kFloatNotANumber;
      return value > 0 ? err::kFloatPositiveInfinity : err::kFloatNegativeInfinity;
    }
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-NAN" : "NAN")
                                          : (value > 0 ? "INF" : "-INF");
    return put_text(length, target, text, std::strlen(text));
  }
  // Mantissa up to its last non-zero digit; the point stays.
  int last = d.count - 1;
  while (last > 0 && d.digits[last] == '0') --last;
  // For 1500 the digits are 1, 5 and zeros with exponent 3, which gives "1.5E+03"; 100 gives
  // "1.E+02" and zero "0.E+00". The longest result has 22 characters: sign, 15 digits, point, E,
  // exponent sign and three exponent digits.
  char buf[48];
  std::size_t n = 0;
  if (d.negative) buf[n++] = '-';
  buf[n++] = d.digits[0];
  buf[n++] = '.';
  for (int i = 1; i <= last; ++i) buf[n++] = d.digits[i];
  buf[n++] = 'E';
  buf[n++] = d.exponent < 0 ? '-' : '+';
  const int e = d.exponent < 0 ? -d.exponent : d.exponent;
  // At least two exponent digits; three only when needed.
  if (e >= 100) buf[n++] = static_cast<char>('0' + e / 100);
  // The remainder drops the hundreds written before: 308 gives 3, then 0, then 8, while 5 gives 0
  // and 5.
  buf[n++] = static_cast<char>('0' + e / 10 % 10);
  buf[n++] = static_cast<char>('0' + e % 10);
  return put_text(length, target, buf, n);
}

}  // namespace

// Keeps just the low bytes of value, so 300 at width 1 is stored as 44; a caller that must not
// lose digits checks the range first, as text_to_integer_of does. Any width but 1 and 2 writes 4
// bytes.
void store_integer(std::uint8_t* target, unsigned width, std::int64_t value) {
  if (width == 1) {
    target[0] = static_cast<std::uint8_t>(value);
  } else if (width == 2) {
    const std::uint16_t u = static_cast<std::uint16_t>(value);
    std::memcpy(target, &u, 2);
  } else {
    const std::uint32_t u = static_cast<std::uint32_t>(value);
    std::memcpy(target, &u, 4);
  }
}

bool float_digits(double value, int significant, FloatDigits& out) {
  if (!std::isfinite(value)) return false;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                         significant - 1);
  *r.ptr = 0;
  const char* p = buf;
  out.negative = *p == '-';
  if (out.negative) ++p;
  out.count = 0;
  for (; *p && *p != 'e'; ++p)
    if (is_digit(static_cast<unsigned char>(*p))) out.digits[out.count++] = *p;
  out.exponent = 0;
  // from_chars takes a minus sign but rejects a plus, so a plus is stepped over.
  if (*p == 'e') std::from_chars(p + 1 + (p[1] == '+'), r.ptr, out.exponent);
  return true;
}

ErrorCode boolean_to_text(std::uint32_t* length, unsigned, std::uint8_t* target, std::uint32_t,
                          unsigned, const std::uint8_t* source) {
  const unsigned v = source[0];
  if (v > 3) {
    *length = 0;
    return err::kIllegalTypeInConversion;
  }
  static const char* const kWords[] = {"$FALSE", "$TRUE", "$NULL", "$NA"};
  // With the low flag bit set there are just two texts: the states 2 and 3 both come out as "0",
  // so they cannot be told from false when read back.
  const char* text = (running_format().boolean_flags & 1) ? (v == 1 ? "1" : "0") : kWords[v];
  return put_text(length, target, text, std::strlen(text));
}

ErrorCode unsigned_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                           std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return integer_to_text(length, target, source_length, source, false);
}

ErrorCode signed_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                         std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return integer_to_text(length, target, source_length, source, true);
}

ErrorCode float_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return float_text(length, target, source_length, source, false);
}

ErrorCode float_text_check(std::uint32_t* length, unsigned, std::uint8_t* target,
                           std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return float_text(length, target, source_length, source, true);
}

// Returns the index just past the part to be parsed, counted from the start of text, so leading
// white space and the sign are included: " 12 " gives 3. Since 0 means failure, a nonzero result
// also tells the caller that something other than white space is there.
std::size_t number_text_scan(unsigned storage, std::size_t length, const char* text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  std::size_t i = 0;
  auto at_end = [&] { return i >= length || s[i] == 0; };
  while (!at_end() && is_space(s[i])) ++i;
  if (at_end()) return 0;
  // For SC_UNSIGNED a minus is not consumed here, so the digit test below refuses it.
  if (s[i] == '+' || (s[i] == '-' && storage != SC_UNSIGNED)) {
    ++i;
    if (at_end()) return 0;
  }
  const bool integer = storage == SC_UNSIGNED || storage == SC_SIGNED;
  if (integer && !is_digit(s[i])) return 0;
  while (!at_end() && is_digit(s[i])) ++i;
  // An integer may carry a fraction, which is checked but not counted: "12.7" gives 2 for
  // SC_SIGNED and 4 for SC_FLOAT. Point and comma both serve as the decimal sign.
  std::size_t significant = i;
  if (!at_end() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    while (!at_end() && is_digit(s[i])) ++i;
    if (!integer) significant = i;
  }
  if (!at_end() && (s[i] == 'E' || s[i] == 'e')) {
    // An exponent is accepted for SC_FLOAT alone; "1E3" is no integer.
    if (storage != SC_FLOAT) return 0;
    ++i;
    if (!at_end() && (s[i] == '+' || s[i] == '-')) ++i;
    while (!at_end() && is_digit(s[i])) ++i;
    significant = i;
  }
  while (!at_end() && s[i] == ' ') ++i;
  // Only blanks may follow the number, so "12x" fails as a whole and is not read as 12.
  if (!at_end()) return 0;
  return significant;
}

ErrorCode text_to_integer_of(unsigned storage, std::uint32_t* length, std::uint8_t* target,
                             std::uint32_t source_length, const std::uint8_t* source) {
  const std::uint32_t width = *length;
  const char* text = reinterpret_cast<const char*>(source);
  const std::size_t n = text_length(source_length, source);
  // Scans as SC_SIGNED even for an unsigned target, so that "-5" passes as a number and is then
  // refused by the range check with the overflow code, while "-0" is stored as 0.
  const std::size_t end = number_text_scan(SC_SIGNED, n, text);
  if (end == 0) {
    *length = 0;
    return err::kInvalidIntegerLiteral;
  }
  if (width != 1 && width != 2 && width != 4) {
    *length = 0;
    return err::kIllegalTypeInConversion;
  }
  // The skip needs no bound: a nonzero end proves that a character other than white space comes
  // first.
  std::size_t i = 0;
  while (is_space(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  // Beyond 2^40 the exact value no longer matters: it is out of range.
  std::int64_t magnitude = 0;
  for (; i < end; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Capping after each digit keeps the next step, at most 2^40 * 10 + 9, far inside 64 bits
    // however many digits follow.
    if (magnitude > (std::int64_t{1} << 40)) magnitude = std::int64_t{1} << 40;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  // The range of the target decides: a value it cannot hold is refused
  // rather than cut to its low bytes.
  std::int64_t lo, hi;
  // At width 1 the range is 0 to 255 for SC_UNSIGNED and -128 to 127 otherwise. The 64-bit shifts
  // matter at width 4, where 1 << 32 would not fit an int.
  if (storage == SC_UNSIGNED) {
    lo = 0;
    hi = (std::int64_t{1} << (8 * width)) - 1;
  } else {
    lo = -(std::int64_t{1} << (8 * width - 1));
    hi = (std::int64_t{1} << (8 * width - 1)) - 1;
  }
  if (value > hi || value < lo) {
    *length = 0;
    return value > hi ? err::kSizeOverflowInConversion
                      : (storage == SC_UNSIGNED ? err::kSizeOverflowInConversion
                                                : err::kSizeUnderflowInConversion);
  }
  store_integer(target, width, value);
  return 0;
}

ErrorCode text_to_integer(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return text_to_integer_of(SC_SIGNED, length, target, source_length, source);
}

ErrorCode text_to_float(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  const std::uint32_t width = *length;
  if (width != 4 && width != 8) {
    *length = 0;
    return err::kInvalidFloatLiteral;
  }
  const char* text = reinterpret_cast<const char*>(source);
  const std::size_t n = text_length(source_length, source);
  const std::size_t end = number_text_scan(SC_FLOAT, n, text);
  if (end == 0) {
    *length = 0;
    return err::kInvalidFloatLiteral;
  }
  std::size_t i = 0;
  while (is_space(static_cast<unsigned char>(text[i]))) ++i;
  std::string number(text + i, end - i);
  // from_chars rejects a leading plus and knows only the point as decimal sign, so both are
  // adapted in this copy of the text.
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  for (char& c : number)
    if (c == ',') c = '.';
  // A mantissa without digits before the point or exponent reads as 0.
  double value = 0;
  auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    *length = 0;
    return err::kSizeOverflowInConversion;
  }
  // The scan lets through texts without any digit, such as ".", on which from_chars fails; they
  // give 0.
  if (r.ec != std::errc{}) value = 0;
  if (width == 4) {
    // The limit is the largest finite 4-byte float. It is tested before the cast, because
    // converting a double beyond the range of float is undefined.
    if (std::fabs(value) > 3.4028234663852886e38) {
      *length = 0;
      return err::kSizeOverflowInConversion;
    }
    const float f = static_cast<float>(value);
    std::memcpy(target, &f, 4);
  } else {
    std::memcpy(target, &value, 8);
  }
  return 0;
}

// Accepts white space, an optional "$", one word in either case and trailing blanks: " $ja " gives
// 1. The values 0 to 3 are the states boolean_to_text writes, so its words read back to the same
// state.
ErrorCode text_to_boolean(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  const std::size_t n = text_length(source_length, source);
  std::size_t i = 0;
  while (i < n && is_space(source[i])) ++i;
  if (i < n && source[i] == '$') ++i;
  char word[11] = {};
  std::size_t w = 0;
  // Ten characters hold the longest word, "UNKNOWABLE", and leave the last byte of word zero for
  // strcmp. A longer word stops the loop early, so i does not reach n and the text is refused.
  while (i < n && w < 10 && is_word_char(source[i])) {
    word[w++] = static_cast<char>(upper_byte(source[i]));
    ++i;
  }
  while (i < n && source[i] == ' ') ++i;
  static const struct {
    const char* word;
    std::uint8_t value;
  } kWords[] = {{"1", 1},    {"TRUE", 1},  {"T", 1},     {"YES", 1},        {"Y", 1},
                {"JA", 1},   {"0", 0},     {"FALSE", 0}, {"F", 0},          {"NO", 0},
                {"N", 0},    {"NEIN", 0},  {"NULL", 2},  {"MAYBE", 2},      {"UNKNOWABLE", 3},
                {"NA", 3}};
  if (i == n && w > 0) {
    for (const auto& k : kWords) {
      if (std::strcmp(word, k.word) == 0) {
        target[0] = k.value;
        *length = 1;
        return 0;
      }
    }
  }
  *length = 0;
  return err::kInvalidBooleanLiteral;
}

}  // namespace brenvox
