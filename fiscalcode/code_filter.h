// What the verification form's code field accepts next: a fiscal code has
// letters at positions 1-6, 9, 12 and 16 and digits elsewhere (16
// characters); a text that starts with a digit is a VAT number of 11 digits.
#pragma once

#include <string_view>

namespace brenvox::nerbal {

inline constexpr int kFiscalCodeLength = 16;
inline constexpr int kVatNumberLength = 11;

// Whether the character (either letter case) may follow the typed text.
bool CodeFilterAccepts(std::string_view typed, unsigned char character);
// The field's length limit once the text is typed.
int CodeFieldLimit(std::string_view typed);

}  // namespace brenvox::nerbal
