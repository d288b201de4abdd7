// Upper-casing of 8-bit Windows-1252 text, letter for letter as the system's
// own upper-case function does it (accented letters included), and the
// folding of accented letters that codes and table names need.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::nerbal {

unsigned char AnsiUpper(unsigned char c);
std::string UCase(std::string_view text);

// The text upper-cased with every accented letter written as its plain
// capital (È and è both give E), a ligature as two capitals (Æ gives AE) and
// ß as SS, so that letter codes count them as the letters they stand for.
std::string PlainCapitals(std::string_view text);

// A place name as the municipality table spells it: upper case, an accented
// vowel written as the plain vowel and an apostrophe (FORLÌ is FORLI'),
// other accented letters as plain capitals.
std::string TableSpelling(std::string_view text);

}  // namespace brenvox::nerbal
