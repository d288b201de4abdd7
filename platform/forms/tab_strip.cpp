/*
 * Keeps the captions, the chosen tab and the placed controls, and shows a placed control just when
 * its tab is the chosen one. Choosing by caption goes through set_current, which switches the
 * pages before it raises Click, so a handler finds the new page in place.
 */
#include "platform/forms/tab_strip.h"

#include "platform/forms/menu.h"

namespace brenvox::forms {

TabStrip::TabStrip(Form& form, std::string name, int index)
    : Control(form, ControlKind::tab_strip, std::move(name), index) {
  set_tab_stop(false);
}

int TabStrip::add_tab(std::string caption) {
  captions_.push_back(std::move(caption));
  // The first tab becomes current without a Click.
  if (current_ < 0) current_ = 0;
  changed();
  return tab_count() - 1;
}

void TabStrip::set_current(int tab) {
  if (tab < 0 || tab >= tab_count() || tab == current_) return;
  current_ = tab;
  show_current_page();
  changed();
  raise(on_click);
}

void TabStrip::place(Control& control, int tab) {
  control.set_container(this);
  placed_.push_back({&control, tab});
  control.set_visible(tab == current_);
}

bool TabStrip::choose(std::string_view caption) {
  for (int tab = 0; tab < tab_count(); ++tab) {
    if (without_mnemonic(captions_[std::size_t(tab)]) == caption) {
      set_current(tab);
      return true;
    }
  }
  return false;
}

void TabStrip::show_current_page() {
  for (auto [control, tab] : placed_) control->set_visible(tab == current_);
}

}  // namespace brenvox::forms
