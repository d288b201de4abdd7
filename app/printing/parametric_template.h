// The commands of a parametric template that the parametric print acts on,
// read from one template item: the guard CF naming the form the template
// is for, NE and DE that add or delete an event of the shown position, PR
// that prints a master field and PG a detail column, and FF and SF, which
// the renderer draws too. An item's command is its first two characters;
// its numeric fields follow, separated by "|", and a field the item lacks
// repeats the one before it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel::printing {

enum class ParametricCommand {
  kGuard,        // CF name
  kNewEvent,     // NE field i (position) | field j (date) | event e
  kDeleteEvent,  // DE field i (position) | event e
  kPageFeed,     // FF
  kFont,         // SF..., copied into the script as it is
  kField,        // PR field i | x | y
  kGridColumn,   // PG column c | x | y | row n
  kOther,        // left to the renderer
};

struct ParametricItem {
  ParametricCommand command = ParametricCommand::kOther;
  // The numeric fields in the order above, 0 past the command's own.
  std::array<std::int16_t, 4> numbers{};
  // CF: the form name without surrounding blanks; NE and DE: the event
  // text, the item from its event field on; SF: the whole item.
  std::string text;
};

// The item's command and fields; nullopt when a numeric field is beyond
// the 16-bit range, which stops the print.
std::optional<ParametricItem> ReadParametricItem(std::string_view item);

}  // namespace tavrel::printing
