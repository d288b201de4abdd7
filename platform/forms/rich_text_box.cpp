/*
 * Holds the whole text in one string and calls changed after every write, even one that leaves it
 * the same.
 */
#include "platform/forms/rich_text_box.h"

namespace brenvox::forms {

RichTextBox::RichTextBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::rich_text_box, std::move(name), index) {}

void RichTextBox::set_text(std::string text) {
  text_ = std::move(text);
  changed();
}

void RichTextBox::append(std::string_view text) {
  text_.append(text);
  changed();
}

}  // namespace brenvox::forms
