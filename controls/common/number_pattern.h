// Numbers written with a digit pattern, the way the forms and the prints
// show amounts: "#" a digit shown only when needed, "0" a digit always
// shown, "," anywhere in the integer part groups thousands, "." starts the
// decimals. The separators are the Italian ones ("." groups, "," before
// the decimals). Halves round away from zero.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenvox::controls {

// format_number(1234.5, "###,###,##0.00") is "1.234,50"; format_number(0,
// "##") is the empty text; a negative value starts with "-".
std::string format_number(double value, std::string_view pattern);

// The same for an exact decimal: `units` counts units of its `scale`-th
// decimal place (1234 at scale 2 is 12,34). Places beyond the pattern's
// round half away from zero, with no binary fraction in between.
std::string format_decimal(std::int64_t units, int scale, std::string_view pattern);

}  // namespace brenvox::controls
