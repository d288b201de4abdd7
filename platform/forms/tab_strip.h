// Tabbed pages: a row of tabs with "&" captions, one page shown at a time.
// The pages' controls name the strip as their container and the page they
// stand on; the strip shows those of the chosen page only.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/control.h"

namespace brenvox::forms {

class TabStrip : public Control {
 public:
  TabStrip(Form& form, std::string name, int index = kNoIndex);
  // Tabs are numbered from 0.
  int add_tab(std::string caption);
  int tab_count() const { return int(captions_.size()); }
  const std::string& caption(int tab) const { return captions_.at(std::size_t(tab)); }
  int current() const { return current_; }
  // Shows the tab's page and hides the others'; a change raises Click.
  void set_current(int tab);
  // Puts a control on a page: it is shown while that page is.
  void place(Control& control, int tab);
  // A person chooses a tab by its caption without "&"; false when none has it.
  bool choose(std::string_view caption);

 private:
  void show_current_page();
  std::vector<std::string> captions_;
  std::vector<std::pair<Control*, int>> placed_;
  int current_ = -1;
};

}  // namespace brenvox::forms
