/*
 * Holds the state of controls apart from their display. A setter that affects the display stores
 * the value and then calls changed, which bumps the revision and wakes the observer; where an
 * event follows, raise calls it after that, so backend and handler both meet the new state. Focus
 * and tab order belong to the form and the application, which the methods here ask or tell.
 */
#include "platform/forms/control.h"

#include "platform/forms/application.h"
#include "platform/forms/form.h"

namespace brenvox::forms {

Control::Control(Form& form, ControlKind kind, std::string name, int index)
    : form_(form), kind_(kind), name_(std::move(name)), index_(index) {}

void Control::changed() {
  ++revision_;
  if (observer) observer();
}

// Once the application has ended, no handler runs through here, even though the state can still
// change. An event that nobody set is skipped.
void Control::raise(const std::function<void()>& event) {
  if (event && !form_.app().ended()) event();
}

void Control::set_visible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  // The form's focus pointer is cleared directly, so this step raises no LostFocus.
  if (!on && has_focus()) form_.focused_ = nullptr;
  changed();
}

void Control::set_enabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  changed();
}

bool Control::shown() const {
  for (const Control* c = this; c; c = c->container_) {
    if (!c->visible_) return false;
  }
  return true;
}

bool Control::usable() const {
  for (const Control* c = this; c; c = c->container_) {
    if (!c->enabled_) return false;
  }
  return shown();
}

void Control::move(Rect bounds) {
  bounds_ = bounds;
  changed();
}

int Control::tab_index() const { return form_.tab_index_of(*this); }

void Control::set_tab_index(int place) { form_.set_tab_index(*this, place); }

// The listed kinds never hold the focus. The others depend on the present state, so a text box in
// a disabled frame answers false.
bool Control::can_focus() const {
  switch (kind_) {
    case ControlKind::label:
    case ControlKind::frame:
    case ControlKind::timer:
    case ControlKind::shape:
    case ControlKind::status_bar:
    case ControlKind::toolbar:
      return false;
    default:
      return usable();
  }
}

bool Control::has_focus() const { return form_.focused() == this; }

void Control::set_focus() { form_.app().set_focus(*this); }

void Control::bring_to_front() {
  z_order_ = form_.next_z_order();
  changed();
}

void Control::set_tooltip(std::string text) {
  tooltip_ = std::move(text);
  changed();
}

void Control::set_font(Font font) {
  font_ = std::move(font);
  changed();
}

void Control::set_fore_color(Rgb color) {
  fore_color_ = color;
  changed();
}

void Control::set_back_color(Rgb color) {
  back_color_ = color;
  changed();
}

void Control::set_transparent(bool on) {
  transparent_ = on;
  changed();
}

void Control::set_pointer(MousePointer pointer) {
  pointer_ = pointer;
  changed();
}

bool Control::default_key_down(int, int) { return false; }
void Control::default_key_press(int) {}
void Control::person_click(int, int) { raise(on_click); }

Label::Label(Form& form, std::string name, int index)
    : Control(form, ControlKind::label, std::move(name), index) {
  set_tab_stop(false);
}

void Label::set_caption(std::string caption) {
  // An equal caption does not count as a change, which also ends the recursion when a Change
  // handler sets the same text again.
  if (caption_ == caption) return;
  caption_ = std::move(caption);
  changed();
  raise(on_change);
}

CommandButton::CommandButton(Form& form, std::string name, int index)
    : Control(form, ControlKind::command_button, std::move(name), index) {
  set_back_color(colors::kLightGray);
}

void CommandButton::set_caption(std::string caption) {
  caption_ = std::move(caption);
  changed();
}

Frame::Frame(Form& form, std::string name, int index)
    : Control(form, ControlKind::frame, std::move(name), index) {
  set_tab_stop(false);
}

void Frame::set_caption(std::string caption) {
  caption_ = std::move(caption);
  changed();
}

PictureBox::PictureBox(Form& form, std::string name, int index)
    : Control(form, ControlKind::picture_box, std::move(name), index) {
  // Takes the box out of the Tab order only; can_focus does not exclude this kind.
  set_tab_stop(false);
}

void PictureBox::set_picture(std::shared_ptr<const Picture> picture) {
  picture_ = std::move(picture);
  changed();
}

ScrollBar::ScrollBar(Form& form, std::string name, int index)
    : Control(form, ControlKind::scroll_bar, std::move(name), index) {}

void ScrollBar::set_range(int min, int max, int small_change, int large_change) {
  min_ = min;
  // A maximum below the minimum is raised to it: set_range(10, 5, 1, 1) gives 10 to 10, so the two
  // clamps in set_value cannot contradict each other.
  max_ = max < min ? min : max;
  small_change_ = small_change;
  large_change_ = large_change;
  changed();
}

void ScrollBar::set_value(int value) {
  if (value < min_) value = min_;
  if (value > max_) value = max_;
  // Compared after clamping: in a range of 0 to 100, setting 150 on a bar that stands at 100
  // raises no Change.
  if (value == value_) return;
  value_ = value;
  changed();
  raise(on_change);
}

Shape::Shape(Form& form, std::string name, int index)
    : Control(form, ControlKind::shape, std::move(name), index) {
  set_tab_stop(false);
}

Timer::Timer(Form& form, std::string name, int index)
    : Control(form, ControlKind::timer, std::move(name), index) {
  set_tab_stop(false);
  // Controls start enabled, so the timer is switched off here and does not run until it is enabled
  // and has an interval above 0.
  set_enabled(false);
  form.app().register_timer(*this);
}

void Timer::set_interval(int ms) {
  interval_ = ms;
  // Drops what was left of the old count: at clock 5000 an interval of 250 makes the timer due at
  // 5250.
  restart(form().app().clock().monotonic_ms());
}

void Timer::set_running(bool on) {
  set_enabled(on);
  // Runs even if the timer was already enabled, where set_enabled returns early, so a second
  // set_running(true) starts the count afresh.
  if (on) restart(form().app().clock().monotonic_ms());
}

}  // namespace brenvox::forms
