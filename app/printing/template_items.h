// Reading a print template the way a comma-separated list is read: an item
// ends at a comma or at the end of a line, leading blanks are skipped, and
// an item in double quotes is read without them and keeps its commas. The
// template-only commands ("EP" options, the parametric print's commands)
// are items whose fields are separated by "|".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::printing {

// Every item of the template text `text`, line after line.
std::vector<std::string> template_items(std::string_view text);

// A numeric field: the number its text starts with at the nearest whole
// number (ties to even); nullopt beyond the 16-bit range.
std::optional<std::int16_t> template_number(std::string_view text);

}  // namespace tavrel::printing
