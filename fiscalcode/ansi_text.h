// Upper-casing of 8-bit Windows-1252 text, letter for letter as the system's
// own upper-case function does it (accented letters included).
#pragma once

#include <string>
#include <string_view>

namespace brenvox::nerbal {

unsigned char AnsiUpper(unsigned char c);
std::string UCase(std::string_view text);

}  // namespace brenvox::nerbal
