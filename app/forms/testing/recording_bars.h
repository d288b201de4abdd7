// The main window's bars as the tests see them: each button's last state
// and the help panel's text, starting as the main window leaves them at
// start (every button on, no tooltip changed).
#pragma once

#include <map>
#include <string>

#include "app/forms/main_window_bars.h"

namespace tavrel::master_data::testing {

struct RecordedButton {
  bool enabled = true;
  bool visible = true;
  std::string tooltip;  // empty while no form has set one
  int image = 0;        // 0 while no form has set one
};

class RecordingBars : public MainWindowBars {
 public:
  void set_button_enabled(int item, bool on) override { buttons[item].enabled = on; }
  void set_button_visible(int item, bool on) override { buttons[item].visible = on; }
  void set_button_tooltip(int item, std::string text) override { buttons[item].tooltip = std::move(text); }
  void set_button_image(int item, int image) override { buttons[item].image = image; }
  void set_help_line(std::string text) override { help_line = std::move(text); }

  std::map<int, RecordedButton> buttons;
  std::string help_line = "(untouched)";
};

}  // namespace tavrel::master_data::testing
