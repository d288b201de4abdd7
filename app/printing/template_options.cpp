// The options of a document template (see template_options.h).
#include "app/printing/template_options.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "app/printing/template_items.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {
namespace {

// Rounding comes before the range check, so the cast only sees a value that fits: "2.5" gives 2,
// "40000" gives 32767.
std::int16_t option_value(std::string_view text) {
  const double number = std::nearbyint(brenvox::controls::leading_number(text));
  constexpr double kLowest = std::numeric_limits<std::int16_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int16_t>::max();
  // NaN would pass both comparisons below unchanged and reach the cast, so it becomes 0 here, as
  // does infinity.
  if (!std::isfinite(number)) return 0;
  return std::int16_t(number < kLowest ? kLowest : number > kHighest ? kHighest : number);
}

void apply_option_item(std::string_view item, TemplateOptions& options) {
  // The caller has tested for "EP", so two characters are there to skip.
  std::string_view rest = item.substr(2);
  for (std::size_t index = 0; index < options.size(); ++index) {
    const std::size_t bar = rest.find('|');
    options[index] = option_value(rest.substr(0, bar));
    // The last field ends the item; options after it keep their values. "EP5|7" sets the first two
    // only.
    if (bar == std::string_view::npos) return;
    rest.remove_prefix(bar + 1);
  }
}

}  // namespace

TemplateOptions ReadTemplateOptions(std::string_view text) {
  TemplateOptions options{};
  for (const std::string& item : template_items(text))
    if (item.starts_with("EP")) apply_option_item(item, options);
  return options;
}

}  // namespace tavrel::printing
