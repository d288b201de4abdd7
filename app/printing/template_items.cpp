// Reading a print template's items (see template_items.h).
#include "app/printing/template_items.h"

#include <cmath>
#include <limits>

#include "controls/common/form_value.h"

namespace tavrel::printing {
namespace {

void add_line_items(std::string_view line, std::vector<std::string>& items) {
  std::size_t at = 0;
  // The end itself is still a valid start, so a comma that closes the line is followed by one
  // more, empty item: "a," gives "a" and "". Setting `at` to one past the length is what ends the
  // loop.
  while (at <= line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::string item;
    if (at < line.size() && line[at] == '"') {
      // Commas between the quotes belong to the item: "a,b" in quotes stays whole. Without a
      // closing quote the item runs to the end of the line.
      const std::size_t close = line.find('"', at + 1);
      item = std::string(line.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
      at = close == std::string_view::npos ? line.size() : close + 1;
      // What follows the closing quote up to the comma is not part of it.
      const std::size_t comma = line.find(',', at);
      at = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    } else {
      const std::size_t comma = line.find(',', at);
      // Blanks before the comma stay in an unquoted item; just the leading ones were skipped.
      item = std::string(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      at = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    }
    items.push_back(std::move(item));
  }
}

}  // namespace

std::vector<std::string> template_items(std::string_view text) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    add_line_items(text.substr(at, end - at), items);
    at = end + 1;
  }
  return items;
}

std::optional<std::int16_t> template_number(std::string_view text) {
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double number = std::nearbyint(brenvox::controls::leading_number(text));
  // The range is tested after rounding, so 32767.4 passes as 32767 and 32767.5 is refused.
  // Converting a value outside the range would be undefined behaviour, and NaN would slip through
  // the two comparisons alone.
  if (!std::isfinite(number) || number < std::numeric_limits<std::int16_t>::min() ||
      number > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return std::int16_t(number);
}

}  // namespace tavrel::printing
