/*
 * Decides from the text typed so far whether one more character fits, the first character having
 * settled which of the two patterns applies.
 */
#include "fiscalcode/code_filter.h"

namespace brenvox::nerbal {

namespace {
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

int CodeFieldLimit(std::string_view typed) {
  return !typed.empty() && is_digit(static_cast<unsigned char>(typed[0])) ? kVatNumberLength
                                                                          : kFiscalCodeLength;
}

bool CodeFilterAccepts(std::string_view typed, unsigned char character) {
  if (typed.empty()) return is_digit(character) || is_letter(character);
  if (int(typed.size()) >= CodeFieldLimit(typed)) return false;
  if (is_digit(static_cast<unsigned char>(typed[0]))) return is_digit(character);
  const std::size_t n = typed.size();
  // n counts the characters already there, so the next one lands at position n + 1: 8, 11 and 15
  // stand for positions 9, 12 and 16.
  const bool letter_next = n <= 5 || n == 8 || n == 11 || n == 15;
  return letter_next ? is_letter(character) : is_digit(character);
}

}  // namespace brenvox::nerbal
