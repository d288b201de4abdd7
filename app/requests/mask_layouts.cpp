// The request mask's layouts (see mask_layouts.h).
#include "app/requests/mask_layouts.h"

#include <algorithm>
#include <string>

#include "app/requests/request_mask.h"
#include "controls/inputfield/input_field.h"

namespace tavrel::requests {

namespace forms = brenvox::forms;
using brenvox::fendrix::InputField;

namespace {

// A set member overrides the design even when its value is 0 or false: decimali = 0 reaches the
// field, while an unset decimali leaves the design's. The input is written last, when type,
// length, range and picture already stand.
void bind(InputField& field, const FieldBinding& binding) {
  if (binding.tipo) field.set_tipo(*binding.tipo);
  if (binding.lunghezza) field.set_lunghezza(*binding.lunghezza);
  if (binding.decimali) field.set_decimali(*binding.decimali);
  if (binding.range) field.set_range(std::string(*binding.range));
  if (binding.codice) field.set_codice(std::string(*binding.codice));
  if (binding.decodifica) field.set_decodifica(std::string(*binding.decodifica));
  if (binding.default_text) field.set_default_text(std::string(*binding.default_text));
  if (binding.perc_stat) field.set_perc_stat(*binding.perc_stat);
  if (binding.picture) field.set_picture(std::string(*binding.picture));
  if (binding.obbligatorio) field.set_obbligatorio(*binding.obbligatorio);
  if (binding.identifier) field.set_identifier(*binding.identifier);
  if (binding.input) field.set_input(std::string(*binding.input));
}

void show(MaskSel& mask, const ShownControl& shown) {
  forms::Control& control = mask.control(shown.control);
  // The current bounds are the starting point, so a control that sets only left and top moves
  // without changing its size.
  forms::Rect place = control.bounds();
  if (shown.left) place.left = *shown.left;
  if (shown.top) place.top = *shown.top;
  if (shown.width) place.width = *shown.width;
  if (shown.height) place.height = *shown.height;
  control.move(place);
  if (shown.tooltip) control.set_tooltip(std::string(*shown.tooltip));
  // The control's real type picks what applies: caption and alignment reach labels only, the
  // binding input fields only. Set on another kind of control, they are passed over without an
  // error.
  if (auto* caption = dynamic_cast<forms::Label*>(&control)) {
    if (shown.caption) caption->set_caption(std::string(*shown.caption));
    if (shown.alignment) caption->set_alignment(*shown.alignment);
  }
  if (auto* input = dynamic_cast<InputField*>(&control)) bind(*input, shown.binding);
  control.set_enabled(shown.enabled);
  control.set_visible(true);
}

void fill(forms::ListBox& list, const ListItems& items) {
  for (std::string_view item : items.items) list.add_item(std::string(item));
  // Ticks are positions in the list, so the items must be in before them: {0, 2} ticks the first
  // and third entries of a list that started empty.
  for (int item : items.ticked) list.set_checked(item, true);
}

std::string joined(const std::vector<std::string_view>& pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

}  // namespace

void apply_layout(MaskSel& mask, const MaskLayout& layout, const std::string& mail) {
  if (!layout.caption.empty()) mask.set_caption(std::string(layout.caption));
  if (layout.width > 0 || layout.height > 0) {
    forms::Rect size = mask.bounds();
    if (layout.width > 0) size.width = layout.width;
    if (layout.height > 0) size.height = layout.height;
    mask.move(size);
  }
  // The tab stop is cleared on shown controls too; the last loop gives it back to those in
  // tab_order. Name and index are compared together, so naming field(5) does not keep label(5)
  // visible.
  for (const auto& owned : mask.controls()) {
    forms::Control* control = owned.get();
    const MaskControl which{control->name(), control->index()};
    const bool named = std::any_of(layout.shown.begin(), layout.shown.end(),
                                   [&](const ShownControl& shown) { return shown.control == which; });
    if (!named) control->set_visible(false);
    control->set_tab_stop(false);
  }
  for (const ShownControl& shown : layout.shown) show(mask, shown);
  fill(mask.List1(), layout.list1);
  fill(mask.List2(), layout.list2);
  // Setting this text does not make the label visible; the layout must also name it in its shown
  // controls.
  if (!layout.label1_text.empty())
    dynamic_cast<forms::Label&>(mask.control(kLabel1)).set_caption(joined(layout.label1_text));
  if (layout.label2_mail_prefix)
    dynamic_cast<forms::Label&>(mask.control(kLabel2)).set_caption(std::string(*layout.label2_mail_prefix) + mail);
  int place = 0;
  for (const MaskControl& stop : layout.tab_order) {
    forms::Control& control = mask.control(stop);
    control.set_tab_stop(true);
    control.set_tab_index(place++);
  }
}

}  // namespace tavrel::requests
