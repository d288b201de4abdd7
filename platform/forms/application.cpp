#include "platform/forms/application.h"

#include <algorithm>
#include <utility>

namespace brenvox::forms {

namespace {
const FixedTextMetrics kFixedMetrics;

void erase(std::vector<Form*>& list, Form* form) {
  list.erase(std::remove(list.begin(), list.end(), form), list.end());
}
}  // namespace

Application::Application(Services services, std::string title)
    : services_(services), title_(std::move(title)) {}

Application::~Application() {
  // Forms go first: their timers unregister from this object.
  forms_.clear();
}

const TextMetrics& Application::metrics() const {
  return backend_ ? backend_->metrics() : kFixedMetrics;
}

SystemColors Application::system_colors() const {
  return backend_ ? backend_->system_colors() : SystemColors{};
}

void Application::notify(Form& form) {
  if (backend_) backend_->form_state_changed(form);
  form.changed();
}

Form* Application::find_form(std::string_view name) const {
  for (const auto& form : forms_) {
    if (form->name() == name && form->loaded()) return form.get();
  }
  return nullptr;
}

void Application::load(Form& form) {
  if (form.state_ != FormState::created || ended_) return;
  form.state_ = FormState::loaded;
  if (form.kind() == FormKind::mdi_main) main_window_ = &form;
  notify(form);
  form.on_load();
  // A child shows itself once loaded; a top-level window waits for Show.
  if (form.kind() == FormKind::mdi_child && form.loaded() && !ended_) show(form);
}

void Application::show(Form& form) {
  if (form.state_ == FormState::unloaded || ended_) return;
  if (form.state_ == FormState::created) {
    load(form);
    if (form.kind() == FormKind::mdi_child || !form.loaded()) return;  // load showed it, or it went
  }
  if (ended_) return;
  if (!form.visible_) {
    form.visible_ = true;
    if (!form.focused_) form.focused_ = form.next_in_tab_order(nullptr, false);
    notify(form);
  }
  activate(form);
}

void Application::show_inactive(Form& form) {
  if (form.state_ == FormState::created) {
    if (form.kind() == FormKind::mdi_child) return show(form);
    load(form);
  }
  if (!form.loaded() || ended_ || form.visible_) return;
  form.visible_ = true;
  notify(form);
}

void Application::activate(Form& form) {
  if (form.kind() == FormKind::mdi_child) {
    erase(activation_order_, &form);
    activation_order_.push_back(&form);
    if (active_child_ == &form) return;
    Form* old = active_child_;
    active_child_ = &form;
    // Delivered after the causing handler has returned, Deactivate first.
    if (old) {
      post([old, this] {
        if (old->loaded() && active_child_ != old && old->activate_delivered_) {
          old->activate_delivered_ = false;
          old->on_deactivate();
        }
      });
    }
    post([&form, this] {
      if (form.loaded() && active_child_ == &form && !form.activate_delivered_) {
        form.activate_delivered_ = true;
        form.on_activate();
      }
    });
    notify(form);
    return;
  }
  if (active_top_ == &form) return;
  active_top_ = &form;
  post([&form, this] {
    if (form.loaded() && active_top_ == &form) form.on_activate();
  });
  notify(form);
}

void Application::show_modal(Form& form) {
  // An unloaded form is freed by a posted task, which the modal loop runs:
  // a form that its own actions close stays alive until the loop is done.
  const auto owner = std::find_if(forms_.begin(), forms_.end(), [&form](const auto& f) { return f.get() == &form; });
  const std::shared_ptr<Form> keep_alive = owner != forms_.end() ? *owner : nullptr;
  // The window active before the show, which the show itself replaces.
  Form* before = active_top_;
  show(form);
  if (!form.loaded() || ended_) return;
  modal_stack_.push_back(&form);
  active_top_ = &form;
  if (backend_) backend_->run_modal(form);
  erase(modal_stack_, &form);
  if (form.visible_ && form.loaded()) hide(form);
  active_top_ = before;
  if (before) {
    post([before, this] {
      if (before->loaded() && active_top_ == before) before->on_activate();
    });
  }
}

// The child that leaves hands the activation to the latest visible one.
void Application::activate_previous_child(Form& leaving) {
  active_child_ = nullptr;
  erase(activation_order_, &leaving);
  for (auto it = activation_order_.rbegin(); it != activation_order_.rend(); ++it) {
    if ((*it)->visible_) {
      activate(**it);
      return;
    }
  }
}

void Application::hide(Form& form) {
  if (!form.visible_) return;
  form.visible_ = false;
  if (active_child_ == &form) activate_previous_child(form);
  notify(form);
}

bool Application::unload(Form& form, UnloadReason reason) {
  if (form.state_ != FormState::loaded) return true;
  if (form.kind() == FormKind::mdi_main) {
    // A closing main window unloads its children before its own Unload.
    for (Form* child : children()) {
      if (!unload(*child, UnloadReason::main_window_closing)) return false;
    }
  }
  bool cancel = false;
  form.on_query_unload(cancel, reason);
  if (cancel && reason != UnloadReason::program_ending) return false;
  form.on_unload(cancel);
  if (cancel && reason != UnloadReason::program_ending) return false;
  if (form.state_ != FormState::loaded) return true;  // a handler unloaded it already
  form.state_ = FormState::unloaded;
  form.visible_ = false;
  form.focused_ = nullptr;
  erase(modal_stack_, &form);
  if (active_child_ == &form) activate_previous_child(form);
  erase(activation_order_, &form);
  if (active_top_ == &form) active_top_ = nullptr;
  if (main_window_ == &form) main_window_ = nullptr;
  notify(form);
  if (on_form_unloaded) on_form_unloaded(form);
  after_form_gone(form);
  return true;
}

void Application::after_form_gone(Form& form) {
  // Freed once the handlers on the stack, which may still use it, return.
  post([this, target = &form] {
    auto it = std::find_if(forms_.begin(), forms_.end(),
                           [target](const auto& f) { return f.get() == target; });
    if (it != forms_.end()) forms_.erase(it);
  });
}

void Application::end() {
  {
    std::lock_guard lock(posted_mutex_);
    ended_ = true;
    posted_.clear();
  }
  if (backend_) backend_->quit();
}

void Application::choose_window(Form& child) {
  if (child.kind() != FormKind::mdi_child || !child.loaded()) return;
  show(child);
}

std::vector<Form*> Application::children() const {
  std::vector<Form*> out;
  for (const auto& form : forms_) {
    if (form->kind() == FormKind::mdi_child && form->loaded()) out.push_back(form.get());
  }
  return out;
}

void Application::arrange(Arrange how) {
  if (!main_window_) return;
  std::vector<Form*> open;
  for (Form* child : children()) {
    if (child->visible() && child->window_state() != WindowState::minimized) open.push_back(child);
  }
  if (open.empty()) return;
  const Rect area = main_window_->bounds();
  const int n = int(open.size());
  constexpr int kCascadeStep = 375;
  for (int i = 0; i < n; ++i) {
    Form& child = *open[std::size_t(i)];
    child.set_window_state(WindowState::normal);
    switch (how) {
      case Arrange::cascade:
        child.move({i * kCascadeStep, i * kCascadeStep, area.width * 3 / 4, area.height * 3 / 4});
        break;
      case Arrange::tile_horizontal:
        child.move({0, i * area.height / n, area.width, area.height / n});
        break;
      case Arrange::tile_vertical:
        child.move({i * area.width / n, 0, area.width / n, area.height});
        break;
    }
  }
}

Form* Application::keyboard_form() const {
  if (!modal_stack_.empty()) return modal_stack_.back();
  if (active_top_ && active_top_ == main_window_ && active_child_) return active_child_;
  if (active_top_) return active_top_;
  return active_child_;
}

void Application::set_focus(Control& control) {
  Form& form = control.form();
  if (!form.loaded() || !control.shown() || !control.usable()) return;
  if (form.kind() == FormKind::mdi_child && active_child_ != &form) activate(form);
  if (in_focus_change_) {
    // A request made while a focus change runs wins over that change.
    focus_request_ = &control;
    return;
  }
  run_focus_change(form, &control);
}

void Application::run_focus_change(Form& form, Control* target) {
  in_focus_change_ = true;
  while (target && target != form.focused_) {
    Control* old = form.focused_;
    form.focused_ = target;
    focus_request_ = nullptr;
    // The controls' own work first, then the form's events.
    if (old) old->own_focus_lost();
    // The losing control's own work (a lookup that fills and focuses the
    // fields it copies into) may take the focus elsewhere: the gaining work
    // goes there.
    if (focus_request_) {
      target = std::exchange(focus_request_, nullptr);
      form.focused_ = target;
    }
    target->own_focus_gained();
    if (old && old->on_lost_focus && !ended_) old->on_lost_focus();
    if (focus_request_) {  // the losing control took the focus elsewhere
      target = std::exchange(focus_request_, nullptr);
      form.focused_ = target;
    }
    if (target->on_got_focus && !ended_) target->on_got_focus();
    if (target->observer) target->observer();
    if (old && old->observer) old->observer();
    target = std::exchange(focus_request_, nullptr);
  }
  in_focus_change_ = false;
}

void Application::post(std::function<void()> event) {
  {
    std::lock_guard lock(posted_mutex_);
    if (ended_) return;
    posted_.push_back(std::move(event));
  }
  if (backend_) backend_->wake();
}

std::optional<std::function<void()>> Application::next_posted() {
  std::lock_guard lock(posted_mutex_);
  if (posted_.empty() || ended_) return std::nullopt;
  auto event = std::move(posted_.front());
  posted_.pop_front();
  return event;
}

void Application::post_key(int key, int shift) {
  post([this, key, shift] { press_key(key, shift); });
}

void Application::run_until_idle() {
  // The lock is not held while an event runs: it may post more.
  while (auto event = next_posted()) (*event)();
}

void Application::do_events() {
  run_until_idle();
  if (backend_ && !ended_) backend_->refresh();
}

void Application::register_timer(Timer& timer) { timers_.push_back(&timer); }

void Application::unregister_timer(Timer& timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), &timer), timers_.end());
}

std::optional<std::int64_t> Application::next_timer_due() const {
  std::optional<std::int64_t> due;
  for (const Timer* timer : timers_) {
    if (!timer->running() || !timer->form().loaded()) continue;
    if (!due || timer->due() < *due) due = timer->due();
  }
  return due;
}

void Application::tick_timers() {
  const std::int64_t now = clock().monotonic_ms();
  // A copy: a handler may unload the form that owns a timer.
  std::vector<Timer*> timers = timers_;
  for (Timer* timer : timers) {
    if (ended_) return;
    if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end()) continue;
    if (!timer->running() || !timer->form().loaded() || timer->due() > now) continue;
    timer->restart(now);
    if (timer->on_timer) timer->on_timer();
  }
  run_until_idle();
}

}  // namespace brenvox::forms
