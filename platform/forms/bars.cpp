/*
 * Models of a tool bar and a status bar that keep their state in vectors and report additions and
 * panel changes through changed(); callers number buttons and panels from 1, so each access shifts
 * by one.
 */
#include "platform/forms/bars.h"

namespace brenvox::forms {

Toolbar::Toolbar(Form& form, std::string name, int index)
    : Control(form, ControlKind::toolbar, std::move(name), index) {
  set_tab_stop(false);
}

int Toolbar::add_button(ToolButton button) {
  buttons_.push_back(std::move(button));
  changed();
  return count();
}

int Toolbar::find(std::string_view key) const {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].key == key) return int(i) + 1;
  }
  return 0;
}

void Toolbar::click_button(int number) {
  // The range test comes first because button() reads through at(), which throws for a number
  // outside 1 to count().
  if (number < 1 || number > count() || !usable()) return;
  const ToolButton& b = button(number);
  if (b.separator || !b.enabled || !b.visible) return;
  if (on_button_click) on_button_click(number);
}

StatusBar::StatusBar(Form& form, std::string name, int index)
    : Control(form, ControlKind::status_bar, std::move(name), index) {
  set_tab_stop(false);
}

void StatusBar::set_panel_count(int count) {
  // A negative count becomes 0; growing keeps the present texts and adds empty panels, shrinking
  // drops the last ones.
  panels_.resize(std::size_t(count < 0 ? 0 : count));
  changed();
}

void StatusBar::set_panel(int number, std::string text) {
  if (number < 1 || number > panel_count()) return;
  panels_[std::size_t(number - 1)] = std::move(text);
  changed();
}

}  // namespace brenvox::forms
