// The common part of every control model: identity (name and index in its
// control array), place in twips inside its container, visibility, focus
// order, and the events a person's actions raise. Properties hold
// Windows-1252 text. A backend watches a control through `observer` and
// redraws it when the model changes; `revision` tells it whether a control
// changed since it last looked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/forms/canvas.h"
#include "platform/forms/geometry.h"
#include "platform/forms/keys.h"

namespace brenvox::forms {

class Form;

enum class ControlKind {
  label, text_box, command_button, list_box, picture_box, frame, scroll_bar, timer, shape,
  grid, toolbar, status_bar, check_box, option_button, tab_strip, rich_text_box
};

enum class MousePointer { normal, hourglass, hand };

// Index of a control that is no member of a control array.
inline constexpr int kNoIndex = -1;

class Control {
 public:
  Control(Form& form, ControlKind kind, std::string name, int index);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& form() const { return form_; }
  ControlKind kind() const { return kind_; }
  const std::string& name() const { return name_; }
  int index() const { return index_; }

  bool visible() const { return visible_; }
  void set_visible(bool on);
  bool enabled() const { return enabled_; }
  void set_enabled(bool on);
  // Visible and enabled with every container up to the form.
  bool shown() const;
  bool usable() const;

  const Rect& bounds() const { return bounds_; }
  void move(Rect bounds);
  Control* container() const { return container_; }
  void set_container(Control* container) { container_ = container; }

  bool tab_stop() const { return tab_stop_; }
  void set_tab_stop(bool on) { tab_stop_ = on; }
  int tab_index() const;
  // Moves the control to that place of the tab order; the others shift.
  void set_tab_index(int place);
  // Whether the control can hold the focus at all, brought by a click or
  // by the program (labels, frames, timers never).
  bool can_focus() const;
  // Whether Tab can bring the focus here: a tab stop that can hold it.
  bool takes_focus() const { return tab_stop_ && can_focus(); }
  bool has_focus() const;
  void set_focus();
  // Puts the control above the others it overlaps (a row editor over a grid).
  void bring_to_front();
  // Grows with every bring_to_front of the form; the highest is on top.
  int z_order() const { return z_order_; }

  const std::string& tooltip() const { return tooltip_; }
  void set_tooltip(std::string text);
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  const Font& font() const { return font_; }
  void set_font(Font font);
  Rgb fore_color() const { return fore_color_; }
  void set_fore_color(Rgb color);
  Rgb back_color() const { return back_color_; }
  void set_back_color(Rgb color);
  bool transparent() const { return transparent_; }
  void set_transparent(bool on);
  MousePointer pointer() const { return pointer_; }
  void set_pointer(MousePointer pointer);

  // The events, each set by the form that owns the control.
  std::function<void()> on_click;
  std::function<void()> on_dbl_click;
  std::function<void()> on_change;
  std::function<void()> on_got_focus;
  std::function<void()> on_lost_focus;
  std::function<void(int& key, int shift)> on_key_down;
  std::function<void(int& key, int shift)> on_key_up;
  std::function<void(int& character)> on_key_press;
  std::function<void(MouseButton, int shift, int x, int y)> on_mouse_down;
  std::function<void(MouseButton, int shift, int x, int y)> on_mouse_move;
  std::function<void(MouseButton, int shift, int x, int y)> on_mouse_up;
  // A composite control's look at a key before menus and form navigation:
  // true consumes it; it may also turn the key into another (Enter into Tab).
  std::function<bool(int& key, int shift)> key_preview;

  // Set by the backend that shows the control.
  std::function<void()> observer;
  // Counts the changes of the model, so that a backend redraws only what changed.
  std::uint64_t revision() const { return revision_; }

  // What the control does itself with a key or character that its handlers
  // left; a text box edits. True when the control used it.
  virtual bool default_key_down(int key, int shift);
  virtual void default_key_press(int character);
  // What a click of the person does before the Click event (a list selects).
  virtual void person_click(int x, int y);
  // What a double click of the person does before the DblClick event (a
  // folder list opens the folder).
  virtual void own_double_click() {}
  // The pointer is at (x, y) for a mouse event, before the event is raised
  // (a grid notes the cell under it).
  virtual void pointer_at(int /*x*/, int /*y*/) {}
  // A composite control's own work on a focus change, which runs before the
  // form's LostFocus and GotFocus events (an input field formats its text).
  virtual void own_focus_lost() {}
  virtual void own_focus_gained() {}
  // A click elsewhere on the form is about to take the focus: the control
  // settles what the person typed as Tab would; false keeps the focus here.
  virtual bool own_leave_by_click() { return true; }
  // A composite control's own work on a button going down over it, before
  // the MouseDown event (an input field opens its own context menu).
  virtual void own_mouse_down(MouseButton /*button*/, int /*shift*/, int /*x*/, int /*y*/) {}

 protected:
  void changed();
  void raise(const std::function<void()>& event);

 private:
  Form& form_;
  std::uint64_t revision_ = 0;
  int z_order_ = 0;
  ControlKind kind_;
  std::string name_;
  int index_;
  bool visible_ = true;
  bool enabled_ = true;
  bool tab_stop_ = true;
  bool transparent_ = false;
  Rect bounds_;
  Control* container_ = nullptr;
  std::string tooltip_;
  std::string tag_;
  Font font_;
  Rgb fore_color_ = colors::kBlack;
  Rgb back_color_ = colors::kWhite;
  MousePointer pointer_ = MousePointer::normal;
};

enum class Alignment { left, right, center };

class Label : public Control {
 public:
  Label(Form& form, std::string name, int index = kNoIndex);
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);
  Alignment alignment() const { return alignment_; }
  void set_alignment(Alignment a) { alignment_ = a; changed(); }
  bool border() const { return border_; }
  void set_border(bool on) { border_ = on; changed(); }

 private:
  std::string caption_;
  Alignment alignment_ = Alignment::left;
  bool border_ = false;
};

class CommandButton : public Control {
 public:
  CommandButton(Form& form, std::string name, int index = kNoIndex);
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);
  // Enter clicks the default button, Esc the cancel button of the form.
  bool is_default() const { return default_; }
  void set_default(bool on) { default_ = on; }
  bool is_cancel() const { return cancel_; }
  void set_cancel(bool on) { cancel_ = on; }

 private:
  std::string caption_;
  bool default_ = false;
  bool cancel_ = false;
};

// A frame and a picture box hold other controls.
class Frame : public Control {
 public:
  Frame(Form& form, std::string name, int index = kNoIndex);
  const std::string& caption() const { return caption_; }
  void set_caption(std::string caption);

 private:
  std::string caption_;
};

enum class Dock { none, top, bottom };

class PictureBox : public Control {
 public:
  PictureBox(Form& form, std::string name, int index = kNoIndex);
  // What is painted on the box, in pixels.
  Canvas& canvas() { return canvas_; }
  const Canvas& canvas() const { return canvas_; }
  // The background image, drawn under the canvas; auto-size takes its size.
  const std::shared_ptr<const Picture>& picture() const { return picture_; }
  void set_picture(std::shared_ptr<const Picture> picture);
  Dock dock() const { return dock_; }
  void set_dock(Dock dock) { dock_ = dock; changed(); }
  bool border() const { return border_; }
  void set_border(bool on) { border_ = on; changed(); }
  // Size in pixels.
  int pixel_width() const { return twips_to_pixels(bounds().width); }
  int pixel_height() const { return twips_to_pixels(bounds().height); }
  // Tells the backend that the canvas changed.
  void repaint() { changed(); }

  std::function<void()> on_resize;

 private:
  Canvas canvas_;
  std::shared_ptr<const Picture> picture_;
  Dock dock_ = Dock::none;
  bool border_ = true;
};

class ScrollBar : public Control {
 public:
  ScrollBar(Form& form, std::string name, int index = kNoIndex);
  int min() const { return min_; }
  int max() const { return max_; }
  int small_change() const { return small_change_; }
  int large_change() const { return large_change_; }
  void set_range(int min, int max, int small_change, int large_change);
  int value() const { return value_; }
  // Raises Change when the value changes.
  void set_value(int value);

  std::function<void()> on_scroll;

 private:
  int min_ = 0;
  int max_ = 32767;
  int small_change_ = 1;
  int large_change_ = 1;
  int value_ = 0;
};

// A line or rectangle drawn on the form.
class Shape : public Control {
 public:
  Shape(Form& form, std::string name, int index = kNoIndex);
  int border_width() const { return border_width_; }
  void set_border_width(int pixels) { border_width_ = pixels; changed(); }

 private:
  int border_width_ = 1;
};

// Ticks every `interval` milliseconds of the application's clock while
// enabled, on the user-interface thread.
class Timer : public Control {
 public:
  Timer(Form& form, std::string name, int index = kNoIndex);
  int interval() const { return interval_; }
  void set_interval(int ms);
  // Enabling (re)starts the count from now.
  void set_running(bool on);
  bool running() const { return enabled() && interval_ > 0; }
  std::int64_t due() const { return due_; }
  void restart(std::int64_t now_ms) { due_ = now_ms + interval_; }

  std::function<void()> on_timer;

 private:
  int interval_ = 0;
  std::int64_t due_ = 0;
};

}  // namespace brenvox::forms
