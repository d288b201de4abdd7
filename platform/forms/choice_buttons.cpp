/*
 * Keeps the on/off state of check boxes and option buttons. A click that alters the value goes
 * through the same set_value as program code, which ignores an unchanged value and raises Click
 * last, so a handler already sees the new state.
 */
#include "platform/forms/choice_buttons.h"

#include "platform/forms/form.h"

namespace brenvox::forms {

ChoiceButton::ChoiceButton(Form& form, ControlKind kind, std::string name, int index)
    : Control(form, kind, std::move(name), index) {}

void ChoiceButton::set_caption(std::string caption) {
  caption_ = std::move(caption);
  changed();
}

CheckBox::CheckBox(Form& form, std::string name, int index)
    : ChoiceButton(form, ControlKind::check_box, std::move(name), index) {}

void CheckBox::set_value(bool on) {
  if (value_ == on) return;
  value_ = on;
  changed();
  raise(on_click);
}

void CheckBox::person_click(int, int) { set_value(!value_); }

OptionButton::OptionButton(Form& form, std::string name, int index)
    : ChoiceButton(form, ControlKind::option_button, std::move(name), index) {}

void OptionButton::set_value(bool on) {
  if (value_ == on) return;
  value_ = on;
  if (on) {
    for (const auto& control : form().controls()) {
      auto* other = dynamic_cast<OptionButton*>(control.get());
      // The others are cleared directly, not through set_value: with A chosen, choosing B marks
      // both as changed but raises only B's Click. Two null containers compare equal, which groups
      // the options that have no container.
      if (other && other != this && other->container() == container() && other->value_) {
        other->value_ = false;
        other->changed();
      }
    }
  }
  changed();
  if (on) raise(on_click);
}

// Clicking the chosen option again raises Click again, as the system's do.
void OptionButton::person_click(int, int) {
  if (value_) {
    raise(on_click);
  } else {
    set_value(true);
  }
}

}  // namespace brenvox::forms
