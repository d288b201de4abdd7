// The kinds of control a form definition may name, each with the
// properties a definition may set on it. The loader asks this registry for
// every control line, so a library that brings a control of its own (an
// input field, a grid) adds its kind here and its definitions load it. A
// registry is an ordinary value: a program copies the standard one and adds
// to it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/forms/canvas.h"
#include "platform/forms/control.h"

namespace brenvox::forms {

class Picture;

// What a property's value is written as in a definition.
enum class ValueType {
  text,     // "quoted text"
  integer,  // 1200
  flag,     // yes | no
  color,    // red green blue, 0 to 255 each
  rect,     // left top width height, twips
  font,     // "name" points [bold]
  word,     // one of the property's own words
};

using PropertyValue = std::variant<std::string, int, bool, Rgb, Rect, Font>;

// Named pictures a program hands to the definitions of its forms.
using PictureSource = std::function<std::shared_ptr<const Picture>(std::string_view name)>;

struct PropertyRule {
  ValueType type = ValueType::text;
  std::vector<std::string> words;  // the words a `word` property takes
  // Applies a value already checked against the type; throws
  // std::invalid_argument with the cause when the value cannot apply.
  std::function<void(Control&, const PropertyValue&, const PictureSource&)> apply;
};

struct ControlKindEntry {
  std::function<Control&(Form&, std::string name, int index)> make;
  std::map<std::string, PropertyRule, std::less<>> properties;
};

class ControlKindRegistry {
 public:
  void add(std::string kind, ControlKindEntry entry);
  const ControlKindEntry* find(std::string_view kind) const;
  // A property of that kind, or one that every control has.
  const PropertyRule* property(const ControlKindEntry& kind, std::string_view name) const;
  void add_common_property(std::string name, PropertyRule rule);

 private:
  std::map<std::string, ControlKindEntry, std::less<>> kinds_;
  std::map<std::string, PropertyRule, std::less<>> common_;
};

// The platform's own kinds: label, text_box, rich_text_box, command_button,
// option_button, check_box, list_box, folder_list, picture_box, frame,
// scroll_bar, shape, timer, grid, toolbar, status_bar.
ControlKindRegistry standard_control_kinds();

}  // namespace brenvox::forms
