/*
 * Converts packed decimal and money values to and from text, integers and floats, moves them
 * between scales, and completes a decimal type from its source. Numbers are ten's complement digit
 * strings, two digits per byte, whose first digit is the sign digit. Most routines therefore work
 * on a magnitude: they copy or complement the source first, or fill the target with plain digits
 * and complement it last. The units digit sits at index 2n - 1 - scale, and nearly all the index
 * arithmetic follows from that. Text forms take their separators and flags from the running
 * format, so the same bytes can print or parse differently when it changes.
 */
#include "engine/values/decimal_convert.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/values/bcd.h"
#include "engine/values/calc_state.h"
#include "engine/values/number_image.h"
#include "engine/values/text_forms.h"
#include "engine/values/value.h"

namespace brenvox {

namespace {

bool is_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Common exit for failures: the produced length becomes 0, so a caller that reads only the length
// finds no output, whatever was already written to the target.
ErrorCode refuse_decimal(std::uint32_t* length, ErrorCode code) {
  *length = 0;
  return code;
}

std::size_t text_len(std::uint32_t n, const std::uint8_t* s) {
  const void* z = std::memchr(s, 0, n);
  return z ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - s) : n;
}

// Digit i of the number, where indexes before the first digit read as 0.
unsigned digit_at(const std::uint8_t* b, std::size_t n, long i) {
  // Indexes go negative when the scale exceeds the stored digits: 2 bytes with scale 6 put the
  // point at index -2, so the fraction opens with two zeros that are not stored.
  if (i < 0 || i >= static_cast<long>(2 * n)) return 0;
  return bcd_digit(b, static_cast<std::size_t>(i));
}

// Writes text into target with its zero byte when there is room.
ErrorCode put(std::uint32_t* length, std::uint8_t* target, const char* text, std::size_t n) {
  if (n > *length) return refuse_decimal(length, err::kSizeOverflowInConversion);
  std::memcpy(target, text, n);
  // A text that exactly fills the target gets no zero byte, and the reported length never counts
  // it, so readers must go by the length.
  if (n < *length) target[n] = 0;
  *length = static_cast<std::uint32_t>(n);
  return 0;
}

// Magnitude of a packed number into work (n bytes); true when negative.
bool magnitude_of(std::size_t n, const std::uint8_t* source, std::uint8_t* work) {
  // Complementing a negative number gives its magnitude: 9875 becomes 0125. The source is left as
  // it was, which is why callers supply a work buffer.
  if (bcd_is_negative(source)) {
    bcd_negate(n, work, source);
    return true;
  }
  std::memcpy(work, source, n);
  return false;
}

}  // namespace

// Formats an unsigned digit string and returns the characters written, or -1 when capacity runs
// out; it adds neither sign nor zero byte. With 4 bytes 01234567, scale 2 and a comma as thousands
// mark, int_end is 6, the leading zero is skipped and the result is 12,345.67.
long decimal_digits_to_text(std::size_t capacity, char* out, std::size_t n, unsigned scale,
                            const std::uint8_t* digits, const NumberFormat& f) {
  std::size_t w = 0;
  auto emit = [&](char c) {
    if (w >= capacity) return false;
    out[w++] = c;
    return true;
  };
  const long total = static_cast<long>(2 * n);
  const long int_end = total - static_cast<long>(scale);  // digits before the fraction
  long first = 0;
  while (first < int_end && digit_at(digits, n, first) == 0) ++first;
  // An integer part of zeros leaves first at int_end. Stepping back one lets the loop below emit
  // its last zero, giving 0.5 instead of .5.
  if (first == int_end && (f.flags & NumberFormat::kIntegerDigit) && int_end > 0) first = int_end - 1;
  // When every stored digit belongs to the fraction there is no integer digit to step back to, so
  // the zero is written directly.
  if (first == int_end && (f.flags & NumberFormat::kIntegerDigit) && int_end <= 0) {
    if (!emit('0')) return -1;
  }
  for (long i = first; i < int_end; ++i) {
    if (!emit(static_cast<char>('0' + digit_at(digits, n, i)))) return -1;
    const long left = int_end - 1 - i;
    // The mark goes after a digit when a multiple of three integer digits remains, so it never
    // ends the integer part, where left is 0.
    if (f.thousands && left > 0 && left % 3 == 0 && !emit(f.thousands)) return -1;
  }
  // Trailing fraction zeros are not significant for the output: 12.50 prints as 12.5 unless
  // fraction_pad fills the places up to the scale again.
  long last_nonzero = -1;
  for (long i = int_end; i < total; ++i)
    if (digit_at(digits, n, i) != 0) last_nonzero = i;
  if ((f.flags & NumberFormat::kPointAlways) || last_nonzero >= 0) {
    if (!emit(f.point)) return -1;
    long written = 0;
    if (last_nonzero < 0) {
      // The fill character stands in for a fraction of zeros and counts as one written place, so
      // padding adds one fewer.
      if (f.fraction_fill) {
        if (!emit(f.fraction_fill)) return -1;
        ++written;
      }
    } else {
      for (long i = int_end; i <= last_nonzero; ++i, ++written)
        if (!emit(static_cast<char>('0' + digit_at(digits, n, i)))) return -1;
    }
    if (f.fraction_pad)
      for (; written < static_cast<long>(scale); ++written)
        if (!emit(f.fraction_pad)) return -1;
  }
  // A zero value without the integer digit and point flags has produced nothing so far; it still
  // has to print as 0, not as an empty text.
  if (w == 0 && !emit('0')) return -1;
  return static_cast<long>(w);
}

ErrorCode decimal_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                          std::uint32_t source_length, unsigned source_scale,
                          const std::uint8_t* source) {
  BcdWork work(source_length);
  if (!work.ok()) return refuse_decimal(length, err::kSizeOverflowInCalculation);
  const bool negative = magnitude_of(source_length, source, work.data());
  std::string text;
  // Large enough for all digits, thousands marks, padding up to the scale, point and sign. The
  // formatter therefore cannot return -1 here, and n is used below without a check.
  text.resize(4 * source_length + source_scale + 8);
  std::size_t w = 0;
  if (negative) text[w++] = '-';
  const long n = decimal_digits_to_text(text.size() - w, text.data() + w, source_length,
                                        source_scale, work.data(), running_format().number);
  return put(length, target, text.data(), w + static_cast<std::size_t>(n));
}

// Builds the text in display order around the formatted magnitude. For -12 with currency $, a
// leading currency gives $-12, $(12) or, with the enclose flag, ($12); a trailing one gives -12$,
// (12)$ or (12$).
ErrorCode money_to_text(std::uint32_t* length, unsigned, std::uint8_t* target,
                        std::uint32_t source_length, unsigned source_scale,
                        const std::uint8_t* source) {
  const MoneyFormat& m = running_format().money;
  BcdWork work(source_length);
  if (!work.ok()) return refuse_decimal(length, err::kSizeOverflowInCalculation);
  const bool negative = magnitude_of(source_length, source, work.data());
  const bool first = m.flags & MoneyFormat::kCurrencyFirst;
  const bool minus = m.flags & MoneyFormat::kMinusSign;
  const bool enclose = m.flags & MoneyFormat::kParensEncloseCurrency;
  std::string text;
  bool sign_written = false, close_due = false;
  if (first) {
    if (negative && !minus && enclose) {
      text += '(';
      // sign_written stops the block below from adding a second parenthesis after the currency;
      // close_due carries the matching one to the end.
      sign_written = close_due = true;
    }
    text += m.currency;
  }
  if (negative && !sign_written) {
    text += minus ? '-' : '(';
    close_due = !minus;
  }
  std::string digits(4 * source_length + source_scale + 8, '\0');
  const long n = decimal_digits_to_text(digits.size(), digits.data(), source_length, source_scale,
                                        work.data(), m.number);
  text.append(digits.data(), static_cast<std::size_t>(n));
  if (!first) {
    // Without the enclose flag the parenthesis closes before a trailing currency, so close_due is
    // cleared to keep the last step from closing it twice.
    if (negative && !minus && !enclose) {
      text += ')';
      close_due = false;
    }
    text += m.currency;
  }
  if (close_due) text += ')';
  return put(length, target, text.data(), text.size());
}

// Parses a number at the start of text into n bytes and reports in consumed where it stopped,
// leaving the rest for the caller to judge. Callers treat only a negative result as failure; the
// scale warning comes with a usable value.
ErrorCode decimal_digits_parse(std::size_t n, unsigned scale, std::uint8_t* target,
                               std::size_t len, const char* text, const NumberFormat& f,
                               std::size_t& consumed) {
  std::size_t i = 0;
  auto at_end = [&] { return i >= len || text[i] == 0; };
  while (!at_end() && is_space(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (!at_end() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i++] == '-';
    while (!at_end() && text[i] == ' ') ++i;
  }
  // At least one integer digit is required, so .5 is refused while 5. passes with an empty
  // fraction.
  if (at_end() || !is_digit(text[i])) return err::kInvalidDecimalLiteral;
  std::string integer, fraction;
  std::size_t run = 0;
  bool grouped = false;
  while (!at_end()) {
    if (is_digit(text[i])) {
      integer += text[i++];
      ++run;
    } else if (f.thousands && text[i] == f.thousands && f.thousands != f.point) {
      // The first group may have one to three digits and each later one exactly three: 1,234
      // passes, 1234,567 fails here, and 12,34 fails at the check after the loop.
      if ((grouped ? run != 3 : (run < 1 || run > 3))) return err::kInvalidDecimalLiteral;
      grouped = true;
      run = 0;
      ++i;
    } else {
      break;
    }
  }
  if (grouped && run != 3) return err::kInvalidDecimalLiteral;
  if (!at_end() && text[i] == f.point) {
    ++i;
    while (!at_end() && is_digit(text[i])) fraction += text[i++];
  }
  consumed = i;
  std::memset(target, 0, n);
  // For 4 bytes and scale 2 this is index 5: the integer 12345 fills indexes 5 down to 1, a
  // fraction of 67 goes to 6 and 7, and the bytes read 01234567.
  const long units = static_cast<long>(2 * n) - 1 - static_cast<long>(scale);
  // Integer digits right-aligned on the units position; never the sign digit.
  long pos = units;
  for (std::size_t k = integer.size(); k-- > 0; --pos) {
    const unsigned d = static_cast<unsigned>(integer[k] - '0');
    // Index 0 is the sign digit and lower ones do not exist. Extra leading zeros may fall there
    // harmlessly, but any other digit means the value does not fit.
    if (pos < 1) {
      if (d != 0) return err::kSizeOverflowInConversion;
      continue;
    }
    bcd_set_digit(target, static_cast<std::size_t>(pos), d);
  }
  ErrorCode warning = 0;
  for (std::size_t k = 0; k < fraction.size(); ++k) {
    const long p = units + 1 + static_cast<long>(k);
    // Surplus fraction digits are cut, not rounded: 1.239 at scale 2 stores 1.23. The warning
    // depends on their number alone, so 1.230 raises it too.
    if (k >= scale) {
      warning = err::kScaleTooLarge;
      break;
    }
    // Reached when the scale leaves no room for the first fraction places. With 1 byte and scale 3
    // units is -2, so the first two fraction digits must be 0.
    if (p < 1) {
      if (fraction[k] != '0') return err::kSizeOverflowInConversion;
      continue;
    }
    bcd_set_digit(target, static_cast<std::size_t>(p), static_cast<unsigned>(fraction[k] - '0'));
  }
  // The complement comes last because digits are placed as a magnitude; until then the sign digit
  // is 0, so both signs share the same range check.
  if (negative) bcd_negate(n, target, target);
  return warning;
}

// Parses the whole text as one number: only blanks may follow it. On success length keeps the
// target capacity, since the digits fill the full width, and a scale warning is passed on.
ErrorCode decimal_parse(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                        std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  const char* text = reinterpret_cast<const char*>(source);
  const std::size_t len = text_len(source_length, source);
  std::size_t used = 0;
  const ErrorCode rc = decimal_digits_parse(*length, target_scale, target, len, text,
                                            running_format().number, used);
  if (rc < 0) return refuse_decimal(length, rc);
  while (used < len && text[used] == ' ') ++used;
  if (used < len) return refuse_decimal(length, err::kInvalidDecimalLiteral);
  return rc;
}

// Reads the money forms in sequence: opening parenthesis, leading currency, sign, digits, closing
// parenthesis, trailing currency. A parenthesis may enclose the currency or only the digits, so
// both opening and closing are looked for in two places. Anything left at the end is an error.
ErrorCode money_parse(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                      std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  const MoneyFormat& m = running_format().money;
  const char* text = reinterpret_cast<const char*>(source);
  const std::size_t len = text_len(source_length, source);
  std::size_t i = 0;
  auto skip_blanks = [&] {
    while (i < len && is_space(static_cast<unsigned char>(text[i]))) ++i;
  };
  // The currency text up to its first blank; a partial match is an error.
  auto currency = [&]() -> bool {
    const char* cur = m.currency;
    while (*cur == ' ') ++cur;
    std::size_t c = 0;
    while (cur[c] && cur[c] != ' ') ++c;
    // The currency is optional in the input: if its first character is not there, nothing is
    // consumed and parsing goes on.
    if (c == 0 || i >= len || text[i] != cur[0]) return true;
    if (len - i < c || std::memcmp(text + i, cur, c) != 0) return false;
    i += c;
    return true;
  };
  skip_blanks();
  bool close_expected = false, negative = false;
  if (i < len && text[i] == '(') {
    close_expected = negative = true;
    ++i;
  }
  const bool first = m.flags & MoneyFormat::kCurrencyFirst;
  if (first) {
    if (!currency()) return refuse_decimal(length, err::kInvalidDecimalLiteral);
    skip_blanks();
  }
  if (i < len && (text[i] == '+' || text[i] == '-' || text[i] == '(')) {
    if (text[i] != '+') {
      // An opening parenthesis already made the value negative, so a minus or second parenthesis
      // is refused: (-5) fails, while (+5) is accepted.
      if (negative) return refuse_decimal(length, err::kInvalidDecimalLiteral);
      negative = true;
      close_expected = text[i] == '(';
    }
    ++i;
    skip_blanks();
  }
  std::size_t used = 0;
  const ErrorCode rc = decimal_digits_parse(*length, target_scale, target, len - i, text + i,
                                            m.number, used);
  if (rc < 0) return refuse_decimal(length, rc);
  i += used;
  skip_blanks();
  // Closes forms such as (12)$ before the trailing currency is read. For (12$) nothing matches
  // here and the close_expected check further down takes the parenthesis.
  if (i < len && text[i] == ')') {
    if (!close_expected) return refuse_decimal(length, err::kInvalidDecimalLiteral);
    close_expected = false;
    ++i;
    skip_blanks();
  }
  if (!first) {
    if (!currency()) return refuse_decimal(length, err::kInvalidDecimalLiteral);
    skip_blanks();
  }
  if (close_expected) {
    if (i >= len || text[i] != ')') return refuse_decimal(length, err::kInvalidDecimalLiteral);
    ++i;
    skip_blanks();
  }
  if (i < len) return refuse_decimal(length, err::kInvalidDecimalLiteral);
  if (negative) bcd_negate(*length, target, target);
  return rc;
}

// Converts the integer digits of the magnitude and ignores the fraction, which truncates toward
// zero: -12.99 gives -12. The incoming length selects a target of 1, 2 or 4 bytes, and storage
// selects the signed or unsigned range.
ErrorCode decimal_to_integer_of(unsigned storage, std::uint32_t* length, std::uint8_t* target,
                                std::uint32_t source_length, unsigned source_scale,
                                const std::uint8_t* source) {
  const std::uint32_t width = *length;
  if (width != 1 && width != 2 && width != 4) return refuse_decimal(length, err::kIllegalTypeInConversion);
  BcdWork work(source_length);
  if (!work.ok()) return refuse_decimal(length, err::kSizeOverflowInCalculation);
  const bool negative = magnitude_of(source_length, source, work.data());
  const long int_end = static_cast<long>(2 * source_length) - static_cast<long>(source_scale);
  std::int64_t magnitude = 0;
  for (long i = 0; i < int_end; ++i) {
    magnitude = magnitude * 10 + digit_at(work.data(), source_length, i);
    // Stopping beyond 2 to the 40th keeps the accumulator far from 64-bit overflow on long
    // decimals, yet lies above every 4-byte limit, so no value that fits is refused.
    if (magnitude > (std::int64_t{1} << 40)) return refuse_decimal(length, err::kSizeOverflowInConversion);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  const std::int64_t lo = storage == SC_UNSIGNED ? 0 : -(std::int64_t{1} << (8 * width - 1));
  const std::int64_t hi = storage == SC_UNSIGNED ? (std::int64_t{1} << (8 * width)) - 1
                                                 : (std::int64_t{1} << (8 * width - 1)) - 1;
  // The check follows truncation, so -0.5 has become 0 and fits an unsigned target, while -1 does
  // not.
  if (value < lo || value > hi) return refuse_decimal(length, err::kSizeOverflowInConversion);
  store_integer(target, width, value);
  return 0;
}

namespace {

ErrorCode integer_to_decimal(std::uint32_t* length, unsigned scale, std::uint8_t* target,
                             std::int64_t value) {
  const std::size_t n = *length;
  std::memset(target, 0, n);
  std::uint64_t magnitude = value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
  long pos = static_cast<long>(2 * n) - 1 - static_cast<long>(scale);
  while (magnitude != 0) {
    // Only indexes from units down to 1 can hold integer digits. With 3 bytes and scale 2 that is
    // three of them, so 999 fits and 1234 overflows on its last digit.
    if (pos < 1) return refuse_decimal(length, err::kSizeOverflowInConversion);
    bcd_set_digit(target, static_cast<std::size_t>(pos--), static_cast<unsigned>(magnitude % 10));
    magnitude /= 10;
  }
  if (value < 0) bcd_negate(n, target, target);
  return 0;
}


}  // namespace

ErrorCode signed_to_decimal(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                            std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return integer_to_decimal(length, target_scale, target, int_image_read(source, source_length, true));
}

ErrorCode unsigned_to_decimal(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                              std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  return integer_to_decimal(length, target_scale, target, int_image_read(source, source_length, false));
}

ErrorCode decimal_to_float(std::uint32_t* length, unsigned, std::uint8_t* target,
                           std::uint32_t source_length, unsigned source_scale,
                           const std::uint8_t* source) {
  const std::uint32_t width = *length;
  if (width != 4 && width != 8) return refuse_decimal(length, err::kInvalidFloatLiteral);
  BcdWork work(source_length);
  if (!work.ok()) return refuse_decimal(length, err::kSizeOverflowInCalculation);
  const bool negative = magnitude_of(source_length, source, work.data());
  // The digits read back as one decimal number: correctly rounded, no
  // accumulated error.
  std::string text;
  for (std::size_t i = 0; i < 2 * source_length; ++i)
    text += static_cast<char>('0' + bcd_digit(work.data(), i));
  // Bytes 0123 with scale 2 become the text 0123e-2, which reads as 1.23; the leading zeros do no
  // harm.
  text += "e-" + std::to_string(source_scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (negative) value = -value;
  if (width == 4) {
    const float f = static_cast<float>(value);
    std::memcpy(target, &f, 4);
  } else {
    std::memcpy(target, &value, 8);
  }
  return 0;
}

// Takes the significant decimal digits of the value, at most 7 for a 4-byte and 15 for an 8-byte
// source, and places them around the units position. NaN and the infinities have no decimal form
// and each gets its own error.
ErrorCode float_to_decimal(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                           std::uint32_t source_length, unsigned, const std::uint8_t* source) {
  if (source_length != 4 && source_length != 8) return refuse_decimal(length, err::kInvalidFloatLiteral);
  double value;
  if (source_length == 4) {
    float f;
    std::memcpy(&f, source, 4);
    value = f;
  } else {
    std::memcpy(&value, source, 8);
  }
  if (std::isnan(value)) return refuse_decimal(length, err::kFloatNotANumber);
  if (std::isinf(value)) {
    return refuse_decimal(length, value > 0 ? err::kFloatPositiveInfinity : err::kFloatNegativeInfinity);
  }
  FloatDigits d;
  float_digits(value, source_length == 4 ? 7 : 15, d);
  const std::size_t n = *length;
  std::memset(target, 0, n);
  const long last = static_cast<long>(2 * n) - 1;
  const long units = last - static_cast<long>(target_scale);
  // The exponent is the power of ten of the first digit. For 12.36 in 2 bytes at scale 1, units is
  // 2 and p0 is 1: 123 is stored, and the 6 beyond the end rounds it to 124, or 12.4.
  const long p0 = units - d.exponent;  // position of the first significant digit
  // Zero has no first significant digit to place; the cleared target already holds the result.
  if (value == 0) return 0;
  if (p0 < 1) return refuse_decimal(length, err::kSizeOverflowInConversion);
  // Digits up to the last position, rounded half up on the magnitude by the
  // next significant digit.
  bool round_up = false;
  for (int k = 0; k < d.count; ++k) {
    const long pos = p0 + k;
    if (pos > last) {
      // A value whose first digit lies further out than that is zero.
      round_up = pos == last + 1 && d.digits[k] >= '5';
      break;
    }
    bcd_set_digit(target, static_cast<std::size_t>(pos), static_cast<unsigned>(d.digits[k] - '0'));
  }
  if (round_up) {
    long pos = last;
    for (;;) {
      // The carry runs left through nines: 9.96 at scale 1 turns 0099 into 0100. If it reaches the
      // sign digit, as for 999.6 in 2 bytes at scale 0, the rounded value no longer fits.
      if (pos < 1) return refuse_decimal(length, err::kSizeOverflowInConversion);
      const unsigned digit = bcd_digit(target, static_cast<std::size_t>(pos)) + 1;
      bcd_set_digit(target, static_cast<std::size_t>(pos), digit % 10);
      if (digit < 10) break;
      --pos;
    }
  }
  if (d.negative) bcd_negate(n, target, target);
  return 0;
}

// Changes length and scale together, truncating toward zero. Short numbers go through wide integer
// arithmetic; the rest, and those the wide path cannot store, go through a digit by digit copy, so
// both paths must agree on every result.
ErrorCode decimal_rescale(std::uint32_t* length, unsigned target_scale, std::uint8_t* target,
                          std::uint32_t source_length, unsigned source_scale,
                          const std::uint8_t* source) {
  const std::size_t m = *length;
  // Within 38 digits the digits move as the value's scale changes: times a
  // power of ten, or divided by one with the quotient truncated toward zero
  // for both signs, as the digit path below does.
  if (m <= kWideBytes && source_length <= kWideBytes && m > 0 && source_length > 0) {
    const WideDecimal v = bcd_to_wide(source_length, source);
    const unsigned up = target_scale > source_scale ? target_scale - source_scale : 0;
    const unsigned down = source_scale > target_scale ? source_scale - target_scale : 0;
    // Source digits plus the zeros added by scaling must stay within kWideDigits, so the
    // multiplication cannot outgrow the wide type.
    if (up + 2 * source_length <= kWideDigits && down <= kWideDigits) {
      WideDecimal scaled = v * wide_power_of_ten(up);
      if (down) {
        const WideDecimal p = wide_power_of_ten(down);
        scaled = v / p;
      }
      // A result that does not fit is not refused here; control falls through to the digit path,
      // which does its own overflow check.
      if (wide_to_bcd(m, scaled, target)) return 0;
    }
  }
  // us and ut are the units positions in source and target; lining them up maps target digit j to
  // source digit j - ut + us. Moving 0125 from scale 2 to scale 1 in 2 bytes gives us 1 and ut 2,
  // hence 0012.
  const long us = static_cast<long>(2 * source_length) - 1 - static_cast<long>(source_scale);
  const long ut = static_cast<long>(2 * m) - 1 - static_cast<long>(target_scale);
  const unsigned sign = source[0] >> 4;
  // Source digits landing on or before the target's sign digit must repeat
  // the sign digit.
  for (long i = 0; i <= us - ut && i < static_cast<long>(2 * source_length); ++i)
    if (bcd_digit(source, static_cast<std::size_t>(i)) != sign)
      return refuse_decimal(length, err::kSizeOverflowInConversion);
  BcdWork out(m);
  if (!out.ok()) return refuse_decimal(length, err::kSizeOverflowInCalculation);
  std::memset(out.data(), 0, m);
  for (long j = 0; j < static_cast<long>(2 * m); ++j) {
    const long i = j - ut + us;
    unsigned digit;
    // Places left of the source repeat its sign digit, 9 for a negative number, since zeros there
    // would change a complement's value. Places to its right are new fraction digits and take 0.
    if (i < 0) digit = sign;
    else if (i >= static_cast<long>(2 * source_length)) digit = 0;
    else digit = bcd_digit(source, static_cast<std::size_t>(i));
    bcd_set_digit(out.data(), static_cast<std::size_t>(j), digit);
  }
  // Dropping digits of a ten's complement rounds toward minus infinity; a
  // negative value moves one unit back toward zero, so that both signs are
  // truncated alike.
  if (bcd_is_negative(source)) {
    bool dropped = false;
    // The scan starts at the first source digit past the target's end. For -1.25, stored as 9875,
    // scale 1 yields 9987, which is -1.3; the dropped 5 is not zero, so one unit is added and 9988
    // is -1.2.
    for (long i = std::max(0L, 2 * static_cast<long>(m) - ut + us); i < static_cast<long>(2 * source_length); ++i)
      dropped = dropped || bcd_digit(source, static_cast<std::size_t>(i)) != 0;
    if (dropped) bcd_add_unit(m, out.data());
  }
  std::memcpy(target, out.data(), m);
  return 0;
}

// Fills in whichever of length and scale the target lacks, using the source's type and, when data
// is given, its actual content. A source type with no decimal form returns the target unchanged
// and reports the error only through the last conversion code.
TypeWord decimal_type_for_value(TypeWord target, TypeWord source, const std::uint8_t* data) {
  const std::uint32_t tlen = type_length(target);
  const unsigned tscale = type_scale(target);
  const bool declared = tscale != kScaleUndeclared;
  if (tlen != 0 && declared) return target;
  const unsigned code = type_storage(source);
  const std::uint32_t slen = type_length(source);
  std::uint32_t bytes = 0;
  unsigned scale = 0;
  switch (code) {
    case SC_BINARY: bytes = slen; break;
    // Without data the declared length is used, less the two bytes of the count in front of the
    // value.
    case SC_VARBINARY: bytes = data ? counted_length(data) : (slen >= 2 ? slen - 2 : 0); break;
    case SC_OBJNAME:
    case SC_CSTRING:
    case SC_CHAR:
    case SC_VARCHAR: {
      const char* text = nullptr;
      std::size_t c;
      if (!data) {
        c = slen;
      } else if (code == SC_VARCHAR) {
        text = reinterpret_cast<const char*>(data + 2);
        c = counted_length(data);
      } else {
        text = reinterpret_cast<const char*>(data);
        c = text_len(slen, data);
      }
      // Two characters share a byte, rounded up, with one byte added so that the sign digit has
      // room. The text 123.45 has six characters and gives 4 bytes with scale 2.
      bytes = static_cast<std::uint32_t>((c + 1) / 2 + 1);
      if (!text) {
        // With no text to inspect the number of fraction digits is unknown, so a fixed scale is
        // assumed.
        scale = 4;
      } else {
        // Money and plain numbers may use different point characters; the target's type decides,
        // matching the format its parser will use.
        const char point = type_storage(target) == SC_MONEY ? running_format().money.number.point
                                                            : running_format().number.point;
        const void* at = std::memchr(text, point, c);
        if (at) {
          for (const char* p = static_cast<const char*>(at) + 1; p < text + c && is_digit(*p); ++p)
            ++scale;
        }
      }
      break;
    }
    case SC_UNSIGNED:
    case SC_SIGNED:
      // Sized by integer width alone, so the type stays the same for every value of a column; the
      // scale remains 0.
      bytes = slen == 1 ? 4 : slen == 2 ? 6 : 11;
      break;
    case SC_FLOAT:
      bytes = slen == 4 ? 15 : slen == 8 ? 24 : 28;
      scale = slen == 4 ? 13 : slen == 8 ? 22 : 26;
      break;
    case SC_MONEY:
    case SC_DECIMAL:
      bytes = slen;
      scale = type_scale(source) == kScaleUndeclared ? 0 : type_scale(source);
      break;
    default:
      set_last_conversion_code(err::kIllegalTypeInCalculation);
      return target;
  }
  std::uint32_t length;
  unsigned result_scale;
  if (tlen != 0) {
    length = tlen;
    const long shorter = static_cast<long>(bytes) - static_cast<long>(tlen);
    // A given length with no scale gives up fraction places before integer ones, two for each
    // missing byte: a source of 4 bytes with scale 5 in a 3-byte target gets scale 3.
    long s = static_cast<long>(scale) - (shorter > 0 ? 2 * shorter : 0);
    result_scale = s > 0 ? static_cast<unsigned>(s) : 0;
  } else {
    length = bytes;
    result_scale = declared ? tscale : scale;
    // Added fraction digits need added bytes or they would displace integer digits: going from
    // scale 1 to 4 adds three digits, so two bytes. A smaller declared scale does not shorten the
    // length.
    if (declared && tscale > scale) length += (tscale - scale + 1) / 2;
  }
  // An empty source, such as a VARBINARY with count 0, would otherwise give length 0, which here
  // means a length still to be filled in.
  if (length == 0) length = 1;
  if (length > kMaxTypeLength) length = kMaxTypeLength;
  return type_word_of(type_storage(target), length, result_scale);
}

}  // namespace brenvox
