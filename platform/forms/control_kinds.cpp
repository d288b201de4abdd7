// The registry of control kinds and the platform's own kinds with their
// properties.
#include "platform/forms/control_kinds.h"

#include <stdexcept>

#include "platform/forms/bars.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/grid.h"
#include "platform/forms/folder_list.h"
#include "platform/forms/list_box.h"
#include "platform/forms/rich_text_box.h"
#include "platform/forms/text_box.h"

namespace brenvox::forms {

// Adding a name that is already there replaces the whole entry, its properties included; nothing
// is merged. To extend a kind, copy its entry, add to the copy and register that.
void ControlKindRegistry::add(std::string kind, ControlKindEntry entry) {
  kinds_[std::move(kind)] = std::move(entry);
}

// Null means the kind is unknown. The pointer leads into this registry's own map, so it must not
// outlive the registry; adding other kinds does not move the entry, but adding the same name
// overwrites what it points to.
const ControlKindEntry* ControlKindRegistry::find(std::string_view kind) const {
  auto at = kinds_.find(kind);
  return at == kinds_.end() ? nullptr : &at->second;
}

// The kind's own rules are searched before the common ones, so a kind that defines its own
// "tooltip" hides the common rule for its controls alone. Null means that neither has the name.
const PropertyRule* ControlKindRegistry::property(const ControlKindEntry& kind, std::string_view name) const {
  if (auto at = kind.properties.find(name); at != kind.properties.end()) return &at->second;
  if (auto at = common_.find(name); at != common_.end()) return &at->second;
  return nullptr;
}

void ControlKindRegistry::add_common_property(std::string name, PropertyRule rule) {
  common_[std::move(name)] = std::move(rule);
}

namespace {

// A rule that calls a setter of control type T with the value's C++ type V.
template <class T, class V, class Setter>
PropertyRule setter_rule(ValueType type, Setter setter) {
  // The cast to T is unchecked, so a rule may be applied only to a control of the kind it was
  // registered for. V must be the variant member that belongs to the value type, such as int for
  // integer; with any other, std::get throws std::bad_variant_access.
  return {type, {}, [setter](Control& control, const PropertyValue& value, const PictureSource&) {
            (static_cast<T&>(control).*setter)(std::get<V>(value));
          }};
}

template <class T>
PropertyRule text_rule(void (T::*setter)(std::string)) {
  // The setter's signature fixes V here, so value type and C++ type cannot drift apart as they
  // could in a direct call of setter_rule.
  return setter_rule<T, std::string>(ValueType::text, setter);
}
template <class T>
PropertyRule flag_rule(void (T::*setter)(bool)) {
  return setter_rule<T, bool>(ValueType::flag, setter);
}
template <class T>
PropertyRule integer_rule(void (T::*setter)(int)) {
  return setter_rule<T, int>(ValueType::integer, setter);
}

// A rule whose value is one of a few words, each standing for a value.
template <class T, class E>
PropertyRule word_rule(void (T::*setter)(E), std::vector<std::pair<std::string, E>> words) {
  // The words are kept twice: rule.words lists what a definition may write, and the captured pairs
  // map each word to its value when the rule is applied.
  PropertyRule rule{ValueType::word, {}, {}};
  for (const auto& [word, _] : words) rule.words.push_back(word);
  // Captures its own copy of the pairs, so the rule does not depend on the list it was built from.
  // A word that is not in the list calls no setter and raises no error here, which is why the
  // value must be checked against rule.words first.
  rule.apply = [setter, words](Control& control, const PropertyValue& value, const PictureSource&) {
    for (const auto& [word, meaning] : words) {
      if (word == std::get<std::string>(value)) (static_cast<T&>(control).*setter)(meaning);
    }
  };
  return rule;
}

template <class T>
ControlKindEntry kind_of() {
  // The form creates the control and keeps it; the caller gets only a reference. The property map
  // starts empty, so a kind registered as it comes from here takes the common properties alone.
  return {[](Form& form, std::string name, int index) -> Control& { return form.add<T>(std::move(name), index); },
          {}};
}

// These rules cast to Control, the base of every kind, so they can be applied to any control.
void add_common_properties(ControlKindRegistry& registry) {
  registry.add_common_property("bounds", setter_rule<Control, Rect>(ValueType::rect, &Control::move));
  registry.add_common_property("visible", flag_rule(&Control::set_visible));
  registry.add_common_property("enabled", flag_rule(&Control::set_enabled));
  registry.add_common_property("tab_stop", flag_rule(&Control::set_tab_stop));
  registry.add_common_property("tooltip", text_rule(&Control::set_tooltip));
  registry.add_common_property("tag", text_rule(&Control::set_tag));
  registry.add_common_property("font", setter_rule<Control, Font>(ValueType::font, &Control::set_font));
  registry.add_common_property("fore_color", setter_rule<Control, Rgb>(ValueType::color, &Control::set_fore_color));
  registry.add_common_property("back_color", setter_rule<Control, Rgb>(ValueType::color, &Control::set_back_color));
  registry.add_common_property("transparent", flag_rule(&Control::set_transparent));
  registry.add_common_property(
      "pointer", word_rule<Control, MousePointer>(&Control::set_pointer, {{"normal", MousePointer::normal},
                                                                          {"hourglass", MousePointer::hourglass},
                                                                          {"hand", MousePointer::hand}}));
}

const std::vector<std::pair<std::string, Alignment>> kAlignments = {
    {"left", Alignment::left}, {"right", Alignment::right}, {"center", Alignment::center}};

ControlKindEntry picture_box_kind() {
  ControlKindEntry kind = kind_of<PictureBox>();
  // Looks the picture up by name at the moment the rule is applied. A missing source and an
  // unknown name end the same way, in an exception that carries the name, and the box keeps the
  // picture it had.
  kind.properties["picture"] = {ValueType::text, {}, [](Control& c, const PropertyValue& v, const PictureSource& pictures) {
                                  const std::string& name = std::get<std::string>(v);
                                  auto picture = pictures ? pictures(name) : nullptr;
                                  if (!picture) throw std::invalid_argument("no picture named \"" + name + "\"");
                                  static_cast<PictureBox&>(c).set_picture(std::move(picture));
                                }};
  // Sizes the box to its picture, as the system's AutoSize does.
  kind.properties["auto_size"] = {ValueType::flag, {}, [](Control& c, const PropertyValue& v, const PictureSource&) {
                                    auto& box = static_cast<PictureBox&>(c);
                                    // "no" leaves the bounds as they are; it does not bring back
                                    // an earlier size.
                                    if (!std::get<bool>(v)) return;
                                    // Order matters: the picture has to be set first, because its
                                    // size is read now. The sizing happens once, so a picture set
                                    // later does not resize the box, and bounds applied later
                                    // replace this size.
                                    if (!box.picture()) throw std::invalid_argument("auto_size needs a picture before it");
                                    Rect bounds = box.bounds();
                                    // Pictures measure in pixels and bounds in twips, hence the
                                    // conversion. Left and top keep their values.
                                    bounds.width = pixels_to_twips(box.picture()->width());
                                    bounds.height = pixels_to_twips(box.picture()->height());
                                    box.move(bounds);
                                  }};
  kind.properties["dock"] =
      word_rule<PictureBox, Dock>(&PictureBox::set_dock, {{"none", Dock::none}, {"top", Dock::top}, {"bottom", Dock::bottom}});
  kind.properties["border"] = flag_rule(&PictureBox::set_border);
  return kind;
}

}  // namespace

// Builds a new registry on each call and returns it by value, so additions to one do not show in
// another. Each entry must be complete before it is moved into the registry; properties set on the
// local variable after that would not arrive there.
ControlKindRegistry standard_control_kinds() {
  ControlKindRegistry registry;
  add_common_properties(registry);

  ControlKindEntry label = kind_of<Label>();
  label.properties["caption"] = text_rule(&Label::set_caption);
  label.properties["alignment"] = word_rule(&Label::set_alignment, kAlignments);
  label.properties["border"] = flag_rule(&Label::set_border);
  registry.add("label", std::move(label));

  ControlKindEntry button = kind_of<CommandButton>();
  button.properties["caption"] = text_rule(&CommandButton::set_caption);
  button.properties["default"] = flag_rule(&CommandButton::set_default);
  button.properties["cancel"] = flag_rule(&CommandButton::set_cancel);
  registry.add("command_button", std::move(button));

  ControlKindEntry option = kind_of<OptionButton>();
  // The setter is inherited, so its type names ChoiceButton and the rule casts to that base; the
  // check box below gets the same kind of rule.
  option.properties["caption"] = text_rule(&OptionButton::set_caption);
  registry.add("option_button", std::move(option));

  ControlKindEntry check_box = kind_of<CheckBox>();
  check_box.properties["caption"] = text_rule(&CheckBox::set_caption);
  registry.add("check_box", std::move(check_box));

  ControlKindEntry text_box = kind_of<TextBox>();
  text_box.properties["text"] = text_rule(&TextBox::set_text);
  text_box.properties["max_length"] = integer_rule(&TextBox::set_max_length);
  text_box.properties["locked"] = flag_rule(&TextBox::set_locked);
  registry.add("text_box", std::move(text_box));

  registry.add("rich_text_box", kind_of<RichTextBox>());

  ControlKindEntry list_box = kind_of<ListBox>();
  list_box.properties["sorted"] = flag_rule(&ListBox::set_sorted);
  list_box.properties["check_style"] = flag_rule(&ListBox::set_check_style);
  registry.add("list_box", std::move(list_box));
  registry.add("folder_list", kind_of<FolderList>());

  registry.add("picture_box", picture_box_kind());

  ControlKindEntry frame = kind_of<Frame>();
  frame.properties["caption"] = text_rule(&Frame::set_caption);
  registry.add("frame", std::move(frame));

  ControlKindEntry shape = kind_of<Shape>();
  shape.properties["border_width"] = integer_rule(&Shape::set_border_width);
  registry.add("shape", std::move(shape));

  ControlKindEntry timer = kind_of<Timer>();
  // Interval and running may come in either order, since both setters restart the count: with an
  // interval of 500, whichever comes last makes the timer due 500 ms from then. The common
  // "enabled" property only flips the flag and leaves the due time alone.
  timer.properties["interval"] = integer_rule(&Timer::set_interval);
  timer.properties["running"] = flag_rule(&Timer::set_running);
  registry.add("timer", std::move(timer));

  // With common properties only, a scroll bar made from a definition keeps its range of 0 to 32767
  // until code calls set_range.
  registry.add("scroll_bar", kind_of<ScrollBar>());

  ControlKindEntry grid = kind_of<Grid>();
  grid.properties["rows"] = integer_rule(&Grid::set_rows);
  grid.properties["cols"] = integer_rule(&Grid::set_cols);
  grid.properties["fixed_rows"] = integer_rule(&Grid::set_fixed_rows);
  grid.properties["fixed_cols"] = integer_rule(&Grid::set_fixed_cols);
  registry.add("grid", std::move(grid));

  registry.add("toolbar", kind_of<Toolbar>());

  ControlKindEntry status_bar = kind_of<StatusBar>();
  status_bar.properties["panels"] = integer_rule(&StatusBar::set_panel_count);
  registry.add("status_bar", std::move(status_bar));
  return registry;
}

}  // namespace brenvox::forms
