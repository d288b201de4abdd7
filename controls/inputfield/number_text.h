// A number field's two texts: the canonical one the person edits ("." before
// the decimals, as many decimals as the field has) and the display one in the
// fixed Italian form ("." between groups of three digits, "," before the
// decimals, the minus sign in front), and the C library's readings of typed
// text that the field's rules are written in.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::fendrix {

// "12.50" for 12.5 with 2 decimals; "-3" for -3 with 0; at least one digit
// before the point.
std::string canonical_number(double value, int decimals);
// "1.234,50" for "1234.50": groups the integer digits of a canonical text
// when `grouped`, else "1234,50".
std::string display_number(std::string_view canonical, bool grouped);

// The integer a text starts with, as the C library's atoi reads it: leading
// blanks, an optional sign, digits up to the first other character; none
// is 0.
int leading_int(std::string_view text);
// The number a text starts with, as the C library's strtod reads it in the
// "C" locale, decimal forms only; none is 0.0.
double leading_double(std::string_view text);

}  // namespace brenvox::fendrix
