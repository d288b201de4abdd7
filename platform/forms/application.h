// One program with windows: its services, its forms and their life cycle,
// the active child of the main window, the modal stack, the posted-event
// queue, the timers, and the path a person's keys and clicks take (focus,
// tab order, default and cancel buttons, menu shortcuts, key events).
// Both backends feed a person's input through the methods under "Input";
// the program's own code uses the rest.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/backend.h"
#include "platform/forms/form.h"
#include "platform/forms/services.h"

namespace brenvox::forms {

class Timer;

enum class Arrange { cascade, tile_horizontal, tile_vertical };

class Application {
 public:
  Application(Services services, std::string title);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  const Services& services() const { return services_; }
  MessageBoxes& boxes() const { return *services_.boxes; }
  Clipboard& clipboard() const { return *services_.clipboard; }
  Clock& clock() const { return *services_.clock; }
  const std::string& title() const { return title_; }
  void set_backend(Backend* backend) { backend_ = backend; }
  Backend* backend() const { return backend_; }
  const TextMetrics& metrics() const;
  SystemColors system_colors() const;

  // Forms. The application owns every form it creates; an unloaded form is
  // freed once the handlers that use it have returned.
  template <class T, class... Args>
  std::shared_ptr<T> create(Args&&... args) {
    auto form = std::make_shared<T>(*this, std::forward<Args>(args)...);
    forms_.push_back(form);
    return form;
  }
  const std::vector<std::shared_ptr<Form>>& forms() const { return forms_; }
  // A loaded form by name (the first one), or nullptr.
  Form* find_form(std::string_view name) const;

  void load(Form& form);
  // Loads when needed and shows without waiting; an MDI child becomes the active child.
  void show(Form& form);
  // Shows without activating it or taking the focus (tooltips, splash).
  void show_inactive(Form& form);
  // Shows and waits until the form is hidden or unloaded.
  void show_modal(Form& form);
  void hide(Form& form);
  // False when the form's QueryUnload or Unload cancelled.
  bool unload(Form& form, UnloadReason reason = UnloadReason::code);
  // Told of every form once it has been unloaded, so that what another
  // window shows of it can go.
  std::function<void(Form&)> on_form_unloaded;
  // Ends the program at once: no further events run.
  void end();
  bool ended() const { return ended_; }

  // The MDI main window and its children.
  Form* main_window() const { return main_window_; }
  Form* active_child() const { return active_child_; }
  // Loaded children in the order they were loaded.
  std::vector<Form*> children() const;
  // A window-list entry chosen: the child becomes the active one.
  void choose_window(Form& child);
  void arrange(Arrange how);
  // The form that has the keyboard: the top modal form, else the active
  // child of an active main window, else the active top-level window.
  Form* keyboard_form() const;
  const std::vector<Form*>& modal_stack() const { return modal_stack_; }

  // Focus.
  void set_focus(Control& control);

  // Posted events run after the current handler returns, in order, on the
  // user-interface thread. Any thread may post: long work runs on a worker
  // and posts its progress, and the backend wakes to run it.
  void post(std::function<void()> event);
  void post_key(int key, int shift = 0);
  // Runs posted events until none is left.
  void run_until_idle();
  // A yield: posted events, then the screen is brought up to date.
  void do_events();

  // Timers.
  void register_timer(Timer& timer);
  void unregister_timer(Timer& timer);
  // The earliest due time of a running timer.
  std::optional<std::int64_t> next_timer_due() const;
  // Fires every running timer that is due at the clock's time.
  void tick_timers();

  // Program-wide pointer and beeps.
  void set_wait_cursor(bool on) { wait_cursor_ = on; }
  bool wait_cursor() const { return wait_cursor_; }
  void beep() { ++beeps_; }
  int beeps() const { return beeps_; }

  // Input: a person's keys and clicks, in the system's virtual-key codes
  // and Windows-1252 characters.
  // Key-down; false when it was consumed and gives no character.
  bool key_down(int key, int shift);
  void key_press(int character);
  // The program's part of a key-down: key preview, menu shortcuts, form
  // navigation and the control's KeyDown. The key left for the focused
  // control's own work, 0 when consumed. A backend whose widgets edit
  // themselves hands them what is left.
  int key_down_events(int key, int shift);
  // The focused control's KeyPress: the character left for the control, 0 for none.
  int key_press_events(int character);
  void key_up(int key, int shift);
  // Key-down, the character it makes (if any) and key-up.
  void press_key(int key, int shift = 0);
  // The whole path of a typed character: its key and the character.
  void type_character(unsigned char character);
  void click(Control& control, MouseButton button = MouseButton::left, int x = 0, int y = 0);
  void double_click(Control& control, int x = 0, int y = 0);
  // The second press of a double click, whose first press made its Click.
  void second_click(Control& control, int x = 0, int y = 0);
  void mouse_down(Control& control, MouseButton button, int shift, int x, int y);
  void mouse_up(Control& control, MouseButton button, int shift, int x, int y);
  void mouse_move(Control& control, MouseButton button, int shift, int x, int y);
  void mouse_move_on_form(Form& form, MouseButton button, int shift, int x, int y);
  void click_menu(MenuItem& item);
  // Opens a (hidden) menu's items as a pop-up menu at the pointer.
  void popup_menu(MenuItem& menu);
  // The close box of a window.
  void close_box(Form& form);

 private:
  void activate_previous_child(Form& leaving);
  bool switches_child(int key, int shift);
  friend class Form;
  void activate(Form& form);
  void after_form_gone(Form& form);
  void run_focus_change(Form& form, Control* target);
  void notify(Form& form);
  std::optional<std::function<void()>> next_posted();

  Services services_;
  std::string title_;
  Backend* backend_ = nullptr;
  std::vector<std::shared_ptr<Form>> forms_;
  Form* main_window_ = nullptr;
  Form* active_child_ = nullptr;
  Form* active_top_ = nullptr;
  std::vector<Form*> activation_order_;  // children, most recent last
  std::vector<Form*> modal_stack_;
  mutable std::mutex posted_mutex_;  // guards posted_ and ended_
  std::deque<std::function<void()>> posted_;
  std::vector<Timer*> timers_;
  std::atomic<bool> ended_ = false;
  bool wait_cursor_ = false;
  int beeps_ = 0;
  bool in_focus_change_ = false;
  Control* focus_request_ = nullptr;
};

// A form reference of a program that may be unloaded and shown again: get()
// makes a fresh instance when there is none or the last one was unloaded,
// as a program refers to its single-instance windows.
template <class T>
class FormSlot {
 public:
  template <class... Args>
  T& get(Application& app, Args&&... args) {
    auto form = form_.lock();
    if (!form || form->state() == FormState::unloaded) {
      form = app.create<T>(std::forward<Args>(args)...);
      form_ = form;
    }
    return *form;
  }
  // The instance when one is loaded, else nullptr; never creates one.
  T* loaded() const {
    auto form = form_.lock();
    return form && form->loaded() ? form.get() : nullptr;
  }

 private:
  std::weak_ptr<T> form_;
};

}  // namespace brenvox::forms
