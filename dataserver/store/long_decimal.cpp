// Long decimal counts: digit-string arithmetic and the sortable key.
#include "dataserver/store/long_decimal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dataserver {
namespace {

// Does exact arithmetic on signed decimal numbers held as digit strings, and converts them to and
// from packed bytes, text, 64-bit integers, doubles and a byte-sortable key. The magnitude
// functions work on bare digits without leading zeros; signed_sum and the count functions settle
// the sign, and made restores the canonical form. Only the text and real conversions take a scale,
// so two counts must be at the same scale before they are added or compared.
constexpr std::uint8_t kNegativeKey = 0x40, kZeroKey = 0x80, kPositiveKey = 0xC0;
constexpr std::size_t kKeyHead = 5;  // the sign byte and a 32-bit digit count

// Zero ends as the empty string, the form is_zero tests for.
void strip_leading_zeros(std::string& d) {
  const std::size_t first = d.find_first_not_of('0');
  d.erase(0, first == std::string::npos ? d.size() : first);
}

// Clears the sign of a zero as well, so that there is one zero and count_compare never meets a
// negative one.
DecimalCount made(bool negative, std::string digits) {
  strip_leading_zeros(digits);
  DecimalCount c;
  c.negative = negative && !digits.empty();
  c.digits = std::move(digits);
  return c;
}

// The longer string is the larger number only because neither has leading zeros. At equal lengths,
// text order is numeric order.
int magnitude_compare(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

std::string magnitude_sum(const std::string& a, const std::string& b) {
  // The extra cell takes the last carry, as in 999 + 1 = 1000.
  std::string out(std::max(a.size(), b.size()) + 1, '0');
  int carry = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    int d = carry;
    if (i < a.size()) d += a[a.size() - 1 - i] - '0';
    if (i < b.size()) d += b[b.size() - 1 - i] - '0';
    out[out.size() - 1 - i] = static_cast<char>('0' + d % 10);
    carry = d / 10;
  }
  strip_leading_zeros(out);
  return out;
}

// a - b for a >= b.
std::string magnitude_difference(const std::string& a, const std::string& b) {
  std::string out = a;
  int borrow = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Digits are paired from the right. For 100 - 1 the cells become 9, 9 and 0, and the leading
    // zero is stripped to give 99. Were a smaller than b, the last borrow would be lost.
    int d = (a[a.size() - 1 - i] - '0') - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
    borrow = d < 0;
    if (d < 0) d += 10;
    out[out.size() - 1 - i] = static_cast<char>('0' + d);
  }
  strip_leading_zeros(out);
  return out;
}

// Equal signs add the magnitudes. Otherwise the smaller is taken from the larger, whose sign wins:
// -7 + 5 gives -2.
DecimalCount signed_sum(bool na, const std::string& a, bool nb, const std::string& b) {
  if (na == nb) return made(na, magnitude_sum(a, b));
  const int c = magnitude_compare(a, b);
  if (c == 0) return {};
  return c > 0 ? made(na, magnitude_difference(a, b)) : made(nb, magnitude_difference(b, a));
}

// The quotient and remainder of magnitudes, b not zero.
void magnitude_divide(const std::string& a, const std::string& b, std::string* quotient, std::string* remainder) {
  // Long division, one digit of a at a time. The remainder r is below b before each digit is
  // brought down, so at most nine subtractions follow and n stays a digit. For 157 / 12 the steps
  // give 0, 1 and 3, hence 13 with remainder 1.
  std::string q, r;
  q.reserve(a.size());
  for (char digit : a) {
    r += digit;
    // Without this, a remainder such as "00" would compare as larger than "5" by its length.
    strip_leading_zeros(r);
    char n = '0';
    while (magnitude_compare(r, b) >= 0) {
      r = magnitude_difference(r, b);
      ++n;
    }
    q += n;
  }
  strip_leading_zeros(q);
  if (quotient) *quotient = std::move(q);
  if (remainder) *remainder = std::move(r);
}

}  // namespace

DecimalCount count_of(std::int64_t v) {
  // The magnitude in unsigned arithmetic, which holds the most negative value too.
  const std::uint64_t m = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return made(v < 0, m == 0 ? std::string() : std::to_string(m));
}

std::optional<DecimalCount> count_of_packed(std::size_t n, const std::uint8_t* packed) {
  if (n == 0) return std::nullopt;
  std::string digits(2 * n, '0');
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned hi = packed[i] >> 4, lo = packed[i] & 15u;
    if (hi > 9 || lo > 9) return std::nullopt;
    digits[2 * i] = static_cast<char>('0' + hi);
    digits[2 * i + 1] = static_cast<char>('0' + lo);
  }
  // The first digit serves as the sign: 0 for a positive number, 9 for a negative one.
  if (digits[0] != '0' && digits[0] != '9') return std::nullopt;
  if (digits[0] == '0') return made(false, std::move(digits));
  // Ten's complement over all 2n digits: the magnitude is 10^2n - digits.
  std::string m(digits.size(), '0');
  // From the right, zeros stay, the first nonzero digit becomes 10 - d and those further left 9 -
  // d. So 9880 turns into 0120, which is 10000 - 9880, and the count is -120.
  bool nonzero_seen = false;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const int d = digits[i] - '0';
    if (!nonzero_seen) {
      m[i] = static_cast<char>('0' + (d == 0 ? 0 : 10 - d));
      nonzero_seen = d != 0;
    } else {
      m[i] = static_cast<char>('0' + 9 - d);
    }
  }
  return made(true, std::move(m));
}

bool count_to_packed(const DecimalCount& c, std::size_t n, std::uint8_t* packed) {
  // The limit of 2n - 1 digits keeps the first digit free for the sign.
  if (n == 0 || c.digits.size() > 2 * n - 1) return false;
  std::string digits(2 * n - c.digits.size(), '0');
  digits += c.digits;
  // The same complement as in count_of_packed, run the other way: -12 in two bytes goes from 0012
  // to 9988, and its leading zero becomes the 9 that marks a negative.
  if (c.negative) {
    bool nonzero_seen = false;
    for (std::size_t i = digits.size(); i-- > 0;) {
      const int d = digits[i] - '0';
      if (!nonzero_seen) {
        digits[i] = static_cast<char>('0' + (d == 0 ? 0 : 10 - d));
        nonzero_seen = d != 0;
      } else {
        digits[i] = static_cast<char>('0' + 9 - d);
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    packed[i] = static_cast<std::uint8_t>((digits[2 * i] - '0') << 4 | (digits[2 * i + 1] - '0'));
  return true;
}

std::optional<DecimalCount> count_of_text(std::string_view t, unsigned scale) {
  const bool negative = !t.empty() && t.front() == '-';
  if (negative) t.remove_prefix(1);
  const std::size_t point = t.find('.');
  const std::string_view whole = t.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : t.substr(point + 1);
  // A digit is needed before the point: "0.5" is read, ".5" is not.
  if (whole.empty()) return std::nullopt;
  std::string digits(whole);
  digits.append(fraction.substr(0, std::min<std::size_t>(scale, fraction.size())));
  // Missing fraction digits are filled in, so "-12.5" at scale 2 is the count -1250.
  if (fraction.size() < scale) digits.append(scale - fraction.size(), '0');
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // The dropped digits are checked too, so "1.2x" is refused even at scale 1.
  for (char c : fraction)
    if (c < '0' || c > '9') return std::nullopt;
  return made(negative, std::move(digits));
}

std::string count_text(const DecimalCount& c, unsigned scale) {
  std::string digits = c.digits;
  // Keeps at least one digit before the point: a count of 5 at scale 2 becomes "005", then "0.05",
  // and zero becomes "0.00".
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, ".");
  return (c.negative ? "-" : "") + digits;
}

std::optional<std::int64_t> count_to_int64(const DecimalCount& c) {
  // Nineteen digits fit in 64 unsigned bits, so the loop below cannot overflow.
  if (c.digits.size() > 19) return std::nullopt;
  std::uint64_t m = 0;
  for (char d : c.digits) m = m * 10 + static_cast<std::uint64_t>(d - '0');
  constexpr std::uint64_t kLargest = 9223372036854775807ull;
  if (c.negative) {
    // The negative range reaches one further than the positive.
    if (m > kLargest + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - m);
  }
  if (m > kLargest) return std::nullopt;
  return static_cast<std::int64_t>(m);
}

double count_to_real(const DecimalCount& c, unsigned scale) {
  // strtod rounds the decimal text once, where scaling a double twice would not.
  const std::string text = (c.negative ? "-" : "") + (c.is_zero() ? std::string("0") : c.digits) + "e-" +
                           std::to_string(scale);
  return std::strtod(text.c_str(), nullptr);
}

// The count goes in high byte first, so that byte order is numeric order. The key of -12 is 40 FF
// FF FF FD ED, that of 5 is C0 00 00 00 01 50.
std::string decimal_key(const DecimalCount& c) {
  // Its single byte lies between the two sign bytes, so zero sorts between negative and positive
  // numbers.
  if (c.is_zero()) return std::string(1, static_cast<char>(kZeroKey));
  const std::size_t n = c.digits.size();
  const std::uint8_t invert = c.negative ? 0xFF : 0x00;
  std::string key(kKeyHead + (n + 1) / 2, '\0');
  key[0] = static_cast<char>(c.negative ? kNegativeKey : kPositiveKey);
  const auto count = static_cast<std::uint32_t>(n);
  for (int i = 0; i < 4; ++i) key[1 + i] = static_cast<char>(((count >> (24 - 8 * i)) & 0xFF) ^ invert);
  for (std::size_t i = 0; i < n; i += 2) {
    const unsigned hi = static_cast<unsigned>(c.digits[i] - '0');
    // An odd last digit is padded with 0; the stored count tells it from a real digit.
    const unsigned lo = i + 1 < n ? static_cast<unsigned>(c.digits[i + 1] - '0') : 0;
    key[kKeyHead + i / 2] = static_cast<char>((hi << 4 | lo) ^ invert);
  }
  return key;
}

std::optional<DecimalCount> count_of_key(std::string_view key) {
  if (key.size() == 1 && static_cast<std::uint8_t>(key[0]) == kZeroKey) return DecimalCount{};
  if (key.size() < kKeyHead + 1) return std::nullopt;
  const auto sign = static_cast<std::uint8_t>(key[0]);
  if (sign != kNegativeKey && sign != kPositiveKey) return std::nullopt;
  const std::uint8_t invert = sign == kNegativeKey ? 0xFF : 0x00;
  std::uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n = n << 8 | (static_cast<std::uint8_t>(key[1 + i]) ^ invert);
  // The length must match the count exactly, and this is tested before a string of n digits is
  // allocated.
  if (n == 0 || key.size() != kKeyHead + (std::size_t{n} + 1) / 2) return std::nullopt;
  std::string digits(n, '0');
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = static_cast<std::uint8_t>(key[kKeyHead + i / 2]) ^ invert;
    const unsigned d = i % 2 ? b & 15u : b >> 4;
    if (d > 9) return std::nullopt;
    digits[i] = static_cast<char>('0' + d);
  }
  // A key is canonical: one with a leading zero is no key this code wrote.
  if (digits[0] == '0') return std::nullopt;
  DecimalCount c;
  c.negative = sign == kNegativeKey;
  c.digits = std::move(digits);
  return c;
}

int count_compare(const DecimalCount& a, const DecimalCount& b) {
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  const int m = magnitude_compare(a.digits, b.digits);
  // Among negatives the larger magnitude is the smaller number: -12 comes before -5.
  return a.negative ? -m : m;
}

DecimalCount count_sum(const DecimalCount& a, const DecimalCount& b) {
  return signed_sum(a.negative, a.digits, b.negative, b.digits);
}

DecimalCount count_difference(const DecimalCount& a, const DecimalCount& b) {
  // Flipping the sign of a zero b does no harm, as signed_sum goes by magnitudes and made clears a
  // zero's sign.
  return signed_sum(a.negative, a.digits, !b.negative, b.digits);
}

DecimalCount count_product(const DecimalCount& a, const DecimalCount& b) {
  if (a.is_zero() || b.is_zero()) return {};
  std::vector<std::uint32_t> acc(a.digits.size() + b.digits.size(), 0);
  for (std::size_t i = a.digits.size(); i-- > 0;) {
    const std::uint32_t x = static_cast<std::uint32_t>(a.digits[i] - '0');
    if (x == 0) continue;
    // The product of digits i and j belongs in cell i + j + 1, and at most 81 is added to a cell
    // for each digit of a. For 12 * 34 the cells hold 0, 3, 10 and 8 before carrying, then 0408.
    for (std::size_t j = b.digits.size(); j-- > 0;) acc[i + j + 1] += x * static_cast<std::uint32_t>(b.digits[j] - '0');
    // Carry now and then so that no cell can overflow.
    if (i % 1000 == 0)
      for (std::size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
      }
  }
  // Brings each cell down to one digit, which the conversion to characters below needs.
  for (std::size_t k = acc.size(); k-- > 1;) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  std::string digits(acc.size(), '0');
  for (std::size_t k = 0; k < acc.size(); ++k) digits[k] = static_cast<char>('0' + acc[k]);
  return made(a.negative != b.negative, std::move(digits));
}

// The magnitudes are divided and the sign set afterwards, which truncates toward zero: -7 / 2 is
// -3.
std::optional<DecimalCount> count_quotient(const DecimalCount& a, const DecimalCount& b) {
  if (b.is_zero()) return std::nullopt;
  std::string q;
  magnitude_divide(a.digits, b.digits, &q, nullptr);
  return made(a.negative != b.negative, std::move(q));
}

std::optional<DecimalCount> count_remainder(const DecimalCount& a, const DecimalCount& b) {
  if (b.is_zero()) return std::nullopt;
  std::string r;
  magnitude_divide(a.digits, b.digits, nullptr, &r);
  // With the dividend's sign, quotient times divisor plus remainder gives the dividend again: -7
  // and 2 leave -1.
  return made(a.negative, std::move(r));
}

DecimalCount count_shifted(DecimalCount c, int shift) {
  // Zero must leave here, since appending zeros to its empty digits would break the canonical
  // form.
  if (c.is_zero() || shift == 0) return c;
  if (shift > 0) {
    c.digits.append(static_cast<std::size_t>(shift), '0');
    return c;
  }
  const auto drop = static_cast<std::size_t>(-shift);
  // Dropping all the digits leaves zero; dropping one from 1259 leaves 125.
  if (drop >= c.digits.size()) return {};
  c.digits.resize(c.digits.size() - drop);
  return made(c.negative, std::move(c.digits));
}

}  // namespace dataserver
