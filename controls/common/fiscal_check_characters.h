// The check characters of Italian fiscal codes and VAT numbers: the one home
// of the decree's tables, shared by the fiscal-code program and the input
// field of the forms. Pure text functions with no state.
#pragma once

#include <string_view>

namespace brenvox::fiscal {

// Value 0..25 of one character at an odd or even position of a code; any
// character other than a digit or an upper-case letter counts 0.
int OddValue(char c);
int EvenValue(char c);
// "A" for 0 .. "Z" for 25.
char CheckLetter(int rank);
// The check letter of the first 15 characters.
char CheckCharacter(std::string_view body);

// True when character 16 is the check character of characters 1-15.
bool IsValidFiscalCode(std::string_view code);
// As IsValidFiscalCode, and every character is a digit or an upper-case
// letter: what a typed code must be (a blank or a lower-case letter, which
// the check would count as 0, is refused).
bool IsWellFormedFiscalCode(std::string_view code);
// True for 11 digits whose last is the check digit of the first ten.
bool IsValidVatNumber(std::string_view number);

}  // namespace brenvox::fiscal
