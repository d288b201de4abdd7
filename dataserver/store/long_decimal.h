// DECIMAL and MONEY values of more digits than the scaled integers hold
// (column_storage.h): a count of the last digit of their scale held as
// decimal digits, its arithmetic, and the key SQLite stores for it. The
// key's bytes sort as the numbers do, so that plain byte comparison,
// indexes, DISTINCT and GROUP BY treat it right: a sign byte, the digit
// count, then the digits packed two a byte, all but the sign byte
// inverted for a negative number so that a larger magnitude sorts first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dataserver {

struct DecimalCount {
  bool negative = false;
  std::string digits;  // '0'..'9', no leading zero; zero has none
  bool is_zero() const { return digits.empty(); }
};

DecimalCount count_of(std::int64_t v);
// The count of n packed bytes in the engine's ten's-complement form;
// nullopt when a digit is not one.
std::optional<DecimalCount> count_of_packed(std::size_t n, const std::uint8_t* packed);
// The count over n packed bytes; false, nothing written, when it has more
// than 2n - 1 digits.
bool count_to_packed(const DecimalCount& c, std::size_t n, std::uint8_t* packed);
// The count of a number's text ("-12.50") at the scale, the digits past
// it dropped as DAL truncates; nullopt for anything else.
std::optional<DecimalCount> count_of_text(std::string_view text, unsigned scale);
// The true value's text at the scale ("-12.50").
std::string count_text(const DecimalCount& c, unsigned scale);
std::optional<std::int64_t> count_to_int64(const DecimalCount& c);
double count_to_real(const DecimalCount& c, unsigned scale);

std::string decimal_key(const DecimalCount& c);
std::optional<DecimalCount> count_of_key(std::string_view key);

int count_compare(const DecimalCount& a, const DecimalCount& b);
DecimalCount count_sum(const DecimalCount& a, const DecimalCount& b);
DecimalCount count_difference(const DecimalCount& a, const DecimalCount& b);
DecimalCount count_product(const DecimalCount& a, const DecimalCount& b);
// Toward zero, as DAL divides; nullopt for a zero divisor.
std::optional<DecimalCount> count_quotient(const DecimalCount& a, const DecimalCount& b);
// The sign follows the dividend; nullopt for a zero divisor.
std::optional<DecimalCount> count_remainder(const DecimalCount& a, const DecimalCount& b);
// Times 10^shift, or divided by 10^-shift toward zero.
DecimalCount count_shifted(DecimalCount c, int shift);

}  // namespace dataserver
