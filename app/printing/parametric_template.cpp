// Reading a parametric template's items (see parametric_template.h).
#include "app/printing/parametric_template.h"

#include <vector>

#include "app/printing/template_items.h"

namespace tavrel::printing {
namespace {

struct CommandShape {
  std::string_view code;
  ParametricCommand command;
  std::size_t fields;
};

// Each code is two characters long and occurs once, so an item matches at most one row. `fields`
// must not exceed 4, the size of ParametricItem::numbers, which PG already fills.
constexpr CommandShape kShapes[] = {
    {"CF", ParametricCommand::kGuard, 0},      {"NE", ParametricCommand::kNewEvent, 3},
    {"DE", ParametricCommand::kDeleteEvent, 2}, {"FF", ParametricCommand::kPageFeed, 0},
    {"SF", ParametricCommand::kFont, 0},       {"PR", ParametricCommand::kField, 3},
    {"PG", ParametricCommand::kGridColumn, 4},
};

std::string_view trimmed_view(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The texts of `count` fields: the last one runs to the end of the item,
// and a missing one repeats the one before it.
std::vector<std::string_view> field_texts(std::string_view rest, std::size_t count) {
  // For a count of 3, "5|7" gives "5", "7", "7", and "1|2|3|x" gives "1", "2", "3|x". The first
  // text is pushed before `ended` can be true, so back() always has an element.
  std::vector<std::string_view> texts;
  bool ended = false;
  for (std::size_t k = 0; k < count; ++k) {
    if (ended) {
      texts.push_back(texts.back());
      continue;
    }
    const std::size_t bar = k + 1 < count ? rest.find('|') : std::string_view::npos;
    texts.push_back(rest.substr(0, bar));
    ended = bar == std::string_view::npos;
    if (!ended) rest.remove_prefix(bar + 1);
  }
  return texts;
}

}  // namespace

std::optional<ParametricItem> ReadParametricItem(std::string_view item) {
  ParametricItem read;
  const CommandShape* shape = nullptr;
  for (const CommandShape& s : kShapes)
    if (item.starts_with(s.code)) shape = &s;
  // An item with an unknown code returns as kOther, which is a successful read; nullopt is kept
  // for numbers that cannot be held.
  if (!shape) return read;
  read.command = shape->command;
  // A matched code guarantees at least two characters, so this substr cannot throw. Commands with
  // no numeric fields leave `texts` empty and skip the loop below.
  const std::string_view rest = item.substr(2);
  if (shape->command == ParametricCommand::kGuard) read.text = trimmed_view(rest);
  if (shape->command == ParametricCommand::kFont) read.text = item;
  const std::vector<std::string_view> texts = field_texts(rest, shape->fields);
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const std::optional<std::int16_t> number = template_number(texts[k]);
    if (!number) return std::nullopt;
    read.numbers[k] = *number;
  }
  // Both commands have fields, so back() is valid here. For "NE4|2|7 Visita" the text becomes "7
  // Visita", with the number still in front.
  if (shape->command == ParametricCommand::kNewEvent || shape->command == ParametricCommand::kDeleteEvent)
    read.text = texts.back();
  return read;
}

}  // namespace tavrel::printing
