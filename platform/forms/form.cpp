/*
 * Keeps a form's window state, its controls and their tab order, and passes show, hide and unload
 * on to the application. controls_ owns the controls in creation order, while tab_order_ holds
 * plain pointers to the same objects, so adopt enters each control in both. The window setters
 * here report through changed, which counts the change before it calls the observer.
 */
#include "platform/forms/form.h"

#include <algorithm>
#include <stdexcept>

#include "platform/forms/application.h"

namespace brenvox::forms {

Form::Form(Application& app, std::string name, FormKind kind)
    : app_(app), name_(std::move(name)), kind_(kind) {}

Form::~Form() {
  // The body runs before controls_ is destroyed, so each timer is still alive while it is
  // unregistered.
  for (auto& control : controls_) {
    if (control->kind() == ControlKind::timer) app_.unregister_timer(static_cast<Timer&>(*control));
  }
}

void Form::adopt(std::unique_ptr<Control> control) {
  tab_order_.push_back(control.get());
  controls_.push_back(std::move(control));
}

Control* Form::find(std::string_view name, int index) const {
  for (const auto& control : controls_) {
    if (control->name() == name && control->index() == index) return control.get();
  }
  return nullptr;
}

Control* Form::find_or_throw(std::string_view name, int index) const {
  Control* control = find(name, index);
  if (!control) {
    throw std::out_of_range("form " + name_ + " has no control " + std::string(name) +
                            (index == kNoIndex ? "" : "(" + std::to_string(index) + ")"));
  }
  return control;
}

std::vector<Control*> Form::array(std::string_view name) const {
  std::vector<Control*> members;
  for (const auto& control : controls_) {
    if (control->name() == name && control->index() != kNoIndex) members.push_back(control.get());
  }
  // Indexes may have gaps: members 5, 0 and 2 come back as 0, 2, 5, so a position in the result is
  // not the index.
  std::sort(members.begin(), members.end(),
            [](const Control* a, const Control* b) { return a->index() < b->index(); });
  return members;
}

void Form::changed() {
  ++revision_;
  if (observer) observer();
}

void Form::set_caption(std::string caption) {
  caption_ = std::move(caption);
  changed();
}

void Form::move(Rect bounds) {
  bounds_ = bounds;
  changed();
  // Before Load a move only records the bounds and reports the change.
  if (loaded()) on_resize();
}

void Form::set_window_state(WindowState state) {
  window_state_ = state;
  changed();
}

int Form::tab_index_of(const Control& control) const {
  auto at = std::find(tab_order_.begin(), tab_order_.end(), &control);
  return at == tab_order_.end() ? -1 : int(at - tab_order_.begin());
}

void Form::set_tab_index(Control& control, int place) {
  auto at = std::find(tab_order_.begin(), tab_order_.end(), &control);
  if (at == tab_order_.end()) return;
  tab_order_.erase(at);
  // The control is already out, so the size is the last valid place: in A B C, moving A to 9 gives
  // B C A.
  place = std::clamp(place, 0, int(tab_order_.size()));
  tab_order_.insert(tab_order_.begin() + place, &control);
}

Control* Form::next_in_tab_order(Control* from, bool backwards) const {
  const int n = int(tab_order_.size());
  if (n == 0) return nullptr;
  int start = from ? tab_index_of(*from) : (backwards ? 0 : n - 1);
  for (int step = 1; step <= n; ++step) {
    // The added n mends the negative remainder: with n = 4, one step back from 0 gives -1, then 3.
    // The last step returns to the start itself.
    int i = ((start + (backwards ? -step : step)) % n + n) % n;
    if (tab_order_[std::size_t(i)]->takes_focus()) return tab_order_[std::size_t(i)];
  }
  return nullptr;
}

CommandButton* Form::default_button() const {
  // With several usable default buttons, the one created first wins.
  for (const auto& control : controls_) {
    auto* button = dynamic_cast<CommandButton*>(control.get());
    if (button && button->is_default() && button->usable()) return button;
  }
  return nullptr;
}

CommandButton* Form::cancel_button() const {
  for (const auto& control : controls_) {
    auto* button = dynamic_cast<CommandButton*>(control.get());
    if (button && button->is_cancel() && button->usable()) return button;
  }
  return nullptr;
}

void Form::show() { app_.show(*this); }
void Form::hide() { app_.hide(*this); }
bool Form::unload() { return app_.unload(*this); }

}  // namespace brenvox::forms
