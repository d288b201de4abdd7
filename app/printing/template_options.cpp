// The options of a document template (see template_options.h).
#include "app/printing/template_options.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "controls/common/form_value.h"

namespace tavrel::printing {
namespace {

// The items of one line of a comma-separated list.
std::vector<std::string> line_items(std::string_view line) {
  std::vector<std::string> items;
  std::size_t at = 0;
  while (at <= line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::string item;
    if (at < line.size() && line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      item = std::string(line.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
      at = close == std::string_view::npos ? line.size() : close + 1;
      // What follows the closing quote up to the comma is not part of it.
      const std::size_t comma = line.find(',', at);
      at = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    } else {
      const std::size_t comma = line.find(',', at);
      item = std::string(line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
      at = comma == std::string_view::npos ? line.size() + 1 : comma + 1;
    }
    items.push_back(std::move(item));
  }
  return items;
}

std::int16_t option_value(std::string_view text) {
  const double number = std::nearbyint(brenvox::controls::leading_number(text));
  constexpr double kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int16_t>::max();
  if (!std::isfinite(number)) return 0;
  return std::int16_t(number < kLowest ? kLowest : number > kHighest ? kHighest : number);
}

void apply_option_item(std::string_view item, TemplateOptions& options) {
  std::string_view rest = item.substr(2);
  for (std::size_t index = 0; index < options.size(); ++index) {
    const std::size_t bar = rest.find('|');
    options[index] = option_value(rest.substr(0, bar));
    if (bar == std::string_view::npos) return;
    rest.remove_prefix(bar + 1);
  }
}

}  // namespace

TemplateOptions ReadTemplateOptions(std::string_view text) {
  TemplateOptions options{};
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    for (const std::string& item : line_items(text.substr(at, end - at)))
      if (item.starts_with("EP")) apply_option_item(item, options);
    at = end + 1;
  }
  return options;
}

}  // namespace tavrel::printing
