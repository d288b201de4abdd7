// A flat tool bar of image buttons drawn on a picture box: buttons grouped
// into bars with separators, an optional grab handle, captions under the
// images, a raised frame on the button under the pointer and a sunken one
// while it is pressed, disabled images and embossed captions for disabled
// buttons, and delayed tooltips in a small borderless window. The host form
// forwards the box's mouse, key and resize events and a timer's ticks, and
// asks mouse_up_event which button a click hit. Sizes are pixels.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/form.h"

namespace brenvox::forms {

class ToolTipWindow;

struct CoolbarButton {
  std::string caption;
  std::string tooltip;
  bool enabled = true;
  int x = 0;
};

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

class Coolbar {
 public:
  static constexpr std::string_view kVersion = "1.9";
  // Half a second per unit of the tooltip delay.
  static constexpr int kToolTipDelayUnitMs = 500;

  explicit Coolbar(Application& app);
  ~Coolbar();

  // strip: one image per button, three rows (normal, under the pointer,
  // disabled) drawn in light gray, dark gray and white.
  void create(Form& host, PictureBox& bar, std::shared_ptr<const Picture> strip, Timer& timer);
  bool created() const { return created_; }
  void add_button(std::string caption, std::string tooltip);
  void add_bar(int button);
  void enable_button(int button, bool on);
  void refresh();
  void set_bitmap_size(int width, int height);
  void set_big_button_size(int width, int height);
  void set_small_button_size(int width, int height);
  void raised_offset(int x, int y) { raised_ = {x, y}; }
  void lowered_offset(int x, int y) { lowered_ = {x, y}; }

  bool show_text() const { return show_text_; }
  void set_show_text(bool on);
  bool show_handle() const { return show_handle_; }
  void set_show_handle(bool on);
  int bar_style() const { return bar_style_; }
  void set_bar_style(int style);
  int separator_style() const { return separator_style_; }
  void set_separator_style(int style);
  bool show_tooltips() const { return show_tooltips_; }
  void set_show_tooltips(bool on);
  bool use_system_colours() const { return use_system_colours_; }
  void set_use_system_colours(bool on);

  void mouse_move_event(MouseButton button, int shift, int x, int y);
  void mouse_down_event(MouseButton button, int shift, int x, int y);
  // The enabled button at (x, y), 0 for none.
  int mouse_up_event(MouseButton button, int shift, int x, int y);
  // As a mouse-up at the pointer's place, worked out from its screen position.
  int click_event();
  void key_down_event() { end_hover(); }
  void key_up_event() { end_hover(); }
  void resize_event() { refresh(); }
  void timer_event();

  // What tests and the host read.
  int button_count() const { return int(buttons_.size()); }
  const CoolbarButton& button(int number) const { return buttons_.at(std::size_t(number - 1)); }
  int button_width() const;
  int button_height() const;
  int bar_height() const;
  // The button under a point (enabled or not), 0 for none.
  int button_at(int x, int y) const;
  bool captured() const { return captured_; }
  // The tooltip showing, empty for none.
  std::string tooltip_text() const;
  Rect tooltip_bounds() const;  // twips
  int redraws() const { return redraws_; }

  // Frame sizes of the host window, for click_event.
  static constexpr int kFrameBorder = 4;
  static constexpr int kCaptionHeight = 23;

 private:
  void layout();
  void take_colours();
  // Redraws (all for a refresh, else only when the hover state changed)
  // and answers the enabled button under the point.
  int draw(std::optional<Point> point, std::optional<bool> pressed);
  void paint_all();
  void draw_button(int number);
  void end_hover() { mouse_move_event(MouseButton::none, 0, -1, -1); }
  void show_tooltip(const std::string& text);
  void hide_tooltip();
  bool inside(Point p) const;

  Application& app_;
  Form* host_ = nullptr;
  PictureBox* bar_ = nullptr;
  Timer* timer_ = nullptr;
  std::shared_ptr<const Picture> strip_;
  bool created_ = false;
  std::vector<CoolbarButton> buttons_;
  std::vector<int> bars_;  // first button of each bar
  SystemColors colours_;

  int bar_style_ = 1;
  int separator_style_ = 0;
  bool show_handle_ = true;
  bool show_text_ = false;
  bool show_tooltips_ = true;
  bool use_system_colours_ = true;
  int big_width_ = 60;
  int big_height_ = 40;
  int small_width_ = 28;
  int small_height_ = 28;
  int image_width_ = 20;
  int image_height_ = 20;
  Point raised_{0, 0};
  Point lowered_{1, 1};
  int tooltip_delay_ = 1;
  Point tooltip_offset_{0, 20};

  Point last_point_{-1, -1};
  int hot_ = 0;
  bool pressed_ = false;
  bool captured_ = false;
  int redraws_ = 0;
  std::shared_ptr<ToolTipWindow> tooltip_;
};

// The tooltip window: thin border, light yellow, one auto-sized label.
class ToolTipWindow : public Form {
 public:
  explicit ToolTipWindow(Application& app);
  Label& label;
  // An empty or blank text hides and unloads the window; any other sizes
  // it to the text, keeps it on the screen and shows it at (x, y) pixels.
  void set_text(const std::string& text, int x, int y);
};

}  // namespace brenvox::forms
