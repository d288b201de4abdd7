/*
 * Computes and checks the closing characters of Italian fiscal codes and VAT numbers. For a fiscal
 * code, the first 15 characters are valued by odd or even position, and their sum modulo 26 picks
 * the letter. A VAT number takes a weighted digit sum modulo 10 instead.
 */
#include "controls/common/fiscal_check_characters.h"

#include <algorithm>
#include <array>

namespace brenvox::fiscal {

namespace {

// Odd-position values of A..Z; a digit is worth the letter of its rank.
constexpr std::array<int, 26> kOddValues = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                            20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int OddValue(char c) {
  if (is_digit(c)) return kOddValues[c - '0'];
  if (is_upper_letter(c)) return kOddValues[c - 'A'];
  return 0;
}

int EvenValue(char c) {
  if (is_digit(c)) return c - '0';
  if (is_upper_letter(c)) return c - 'A';
  return 0;
}

char CheckLetter(int rank) { return char('A' + rank); }

char CheckCharacter(std::string_view body) {
  int sum = 0;
  for (std::size_t i = 0; i < body.size() && i < 15; ++i) {
    // Position i + 1 is odd when i is even.
    sum += i % 2 == 0 ? OddValue(body[i]) : EvenValue(body[i]);
  }
  return CheckLetter(sum % 26);
}

bool IsValidFiscalCode(std::string_view code) {
  // The length is tested first, so that code[15] exists when it is read.
  return code.size() == 16 && code[15] == CheckCharacter(code.substr(0, 15));
}

bool IsWellFormedFiscalCode(std::string_view code) {
  return IsValidFiscalCode(code) &&
         std::all_of(code.begin(), code.end(), [](char c) { return is_digit(c) || is_upper_letter(c); });
}

bool IsValidVatNumber(std::string_view number) {
  if (number.size() != 11 || !std::all_of(number.begin(), number.end(), is_digit)) return false;
  int sum = 0;
  for (int i = 0; i < 10; ++i) {
    int d = number[i] - '0';
    if (i % 2 == 0) {  // positions 1, 3, ..., 9
      sum += d;
    } else {
      d *= 2;
      // Subtracting 9 adds the two digits of the doubled value: 7 becomes 14, which counts 5.
      sum += d >= 10 ? d - 9 : d;
    }
  }
  // Brings the sum up to the next multiple of ten: 37 gives 3, and 40 gives 0 rather than 10.
  int check = sum % 10 == 0 ? 0 : 10 - sum % 10;
  return number[10] - '0' == check;
}

}  // namespace brenvox::fiscal
