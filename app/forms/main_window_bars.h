// What a master-data form changes of the main window: the shared toolbar's
// buttons, addressed by item number, and the status bar's help panel. The
// shell's main window provides it; tests record it
// (testing/recording_bars.h).
#pragma once

#include <string>
#include <utility>

namespace tavrel::master_data {

// The toolbar items the master-data forms switch, by number.
namespace toolbar_item {
inline constexpr int kNew = 1;
inline constexpr int kSalva = 2;
inline constexpr int kPrint = 5;
inline constexpr int kCut = 8;
inline constexpr int kLeft = 11;
inline constexpr int kRicerca = 21;
inline constexpr int kScelta = 31;
inline constexpr int kDuplica = 36;
}  // namespace toolbar_item

class MainWindowBars {
 public:
  virtual ~MainWindowBars() = default;
  virtual void set_button_enabled(int item, bool on) = 0;
  virtual void set_button_visible(int item, bool on) = 0;
  virtual void set_button_tooltip(int item, std::string text) = 0;
  // The button's picture, by number in the toolbar's image list.
  virtual void set_button_image(int item, int image) = 0;
  // Panel 2 of the status bar: the focused field's help line.
  virtual void set_help_line(std::string text) = 0;
};

// The Print key shown and enabled for a window's own print or main action.
inline void show_print_key(MainWindowBars& bars, int image, std::string tooltip) {
  bars.set_button_visible(toolbar_item::kPrint, true);
  bars.set_button_enabled(toolbar_item::kPrint, true);
  bars.set_button_image(toolbar_item::kPrint, image);
  bars.set_button_tooltip(toolbar_item::kPrint, std::move(tooltip));
}

}  // namespace tavrel::master_data
