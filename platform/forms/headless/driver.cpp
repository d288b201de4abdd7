/*
 * Plays a person at a program without a screen: an action is handed to the attached Application,
 * then posted events run until idle, so a test sees the settled result. attach() must come before
 * any action. Message boxes are answered from a queue in order, modal windows by actions
 * registered under the form's name, and an unforeseen one throws UnexpectedModal. Time passes
 * through advance(), which stops the clock at each timer that falls due.
 */
#include "platform/forms/headless/driver.h"

#include <stdexcept>
#include <utility>

#include "platform/msgbox/terminal_text.h"

namespace brenvox::forms {

namespace {

const char* buttons_name(MsgButtons buttons) {
  switch (buttons) {
    case MsgButtons::ok: return "OK";
    case MsgButtons::ok_cancel: return "OK, Cancel";
    case MsgButtons::abort_retry_ignore: return "Abort, Retry, Ignore";
    case MsgButtons::yes_no_cancel: return "Yes, No, Cancel";
    case MsgButtons::yes_no: return "Yes, No";
    case MsgButtons::retry_cancel: return "Retry, Cancel";
  }
  return "?";
}

}  // namespace

std::string describe(const MessageBoxRequest& request) {
  return "[" + cp1252_to_utf8(request.title) + "] " + cp1252_to_utf8(request.text) + " (" +
         buttons_name(request.buttons) + ")";
}

MsgAnswer ScriptedMessageBoxes::show(const MessageBoxRequest& request) {
  shown.push_back(request);
  if (script_.empty()) throw UnexpectedModal("unexpected message box " + describe(request));
  // The entry leaves the script before its meanwhile runs, so a box shown from within meanwhile
  // takes the next entry.
  ExpectedBox expected = std::move(script_.front());
  script_.pop_front();
  const bool text_matches = expected.text_within ? request.text.find(expected.text) != std::string::npos
                                                 : expected.text == request.text;
  const bool same = text_matches &&
                    (!expected.title || *expected.title == request.title) &&
                    (!expected.icon || *expected.icon == request.icon) &&
                    (!expected.buttons || *expected.buttons == request.buttons);
  if (!same) {
    // Whatever the script left open is filled from the request, so the message differs only where
    // an expectation was set.
    MessageBoxRequest wanted{expected.text, expected.title.value_or(request.title),
                             expected.icon.value_or(request.icon),
                             expected.buttons.value_or(request.buttons), 0};
    throw UnexpectedModal("message box " + describe(request) + " where " + describe(wanted) +
                          " was expected");
  }
  if (expected.meanwhile) expected.meanwhile();
  return expected.answer;
}

// opener is declared ahead of printers, so it is already constructed when printers receives it.
HeadlessDriver::HeadlessDriver(std::tm start, std::string print_folder)
    : printers(opener, std::move(print_folder)), clock(start) {}

// The pointers lead into this driver, which must therefore outlive their users.
Services HeadlessDriver::services() {
  Services s;
  s.boxes = &boxes;
  s.input = &input;
  s.dialogs = &dialogs;
  s.clipboard = &clipboard;
  s.settings = &settings;
  s.starter = &starter;
  s.opener = &opener;
  s.printers = &printers;
  s.clock = &clock;
  return s;
}

void HeadlessDriver::attach(Application& app) {
  app_ = &app;
  app.set_backend(this);
}

void HeadlessDriver::settle() { app_->run_until_idle(); }

void HeadlessDriver::type(std::string_view text) {
  for (char c : text) {
    app_->type_character(static_cast<unsigned char>(c));
    settle();
  }
}

void HeadlessDriver::press(int key, int shift) {
  app_->press_key(key, shift);
  settle();
}

void HeadlessDriver::type_into(Control& control, std::string_view text) {
  click(control);
  type(text);
}

void HeadlessDriver::click(Control& control, int x, int y) {
  popup_ = nullptr;
  app_->click(control, MouseButton::left, x, y);
  settle();
}

void HeadlessDriver::click_tab(TabStrip& tabs, const std::string& caption) {
  popup_ = nullptr;
  if (!tabs.usable()) return;
  if (!tabs.choose(caption)) throw std::invalid_argument("no tab \"" + caption + "\" on " + tabs.name());
  settle();
}

void HeadlessDriver::right_click(Control& control, int x, int y) {
  // Cleared first, because a handler run by this click may open a pop-up menu, which must stay for
  // choose_popup().
  popup_ = nullptr;
  app_->click(control, MouseButton::right, x, y);
  settle();
}

void HeadlessDriver::double_click(Control& control, int x, int y) {
  app_->double_click(control, x, y);
  settle();
}

void HeadlessDriver::move_mouse(Control& control, int x, int y, MouseButton held) {
  app_->mouse_move(control, held, 0, x, y);
  settle();
}

void HeadlessDriver::click_menu(Form& form, const std::vector<std::string>& captions) {
  MenuItem* item = form.menu().find_path(captions);
  // The path may still name an open child: without its last caption it must lead to a window-list
  // menu, and the first child with that caption is chosen.
  if (!item && !captions.empty()) {
    std::vector<std::string> parent_path(captions.begin(), captions.end() - 1);
    MenuItem* parent = form.menu().find_path(parent_path);
    if (parent && parent->window_list()) {
      for (Form* child : app_->children()) {
        if (child->caption() == captions.back()) {
          app_->choose_window(*child);
          settle();
          return;
        }
      }
    }
  }
  if (!item) throw std::out_of_range("no menu item at that path on " + form.name());
  app_->click_menu(*item);
  settle();
}

void HeadlessDriver::choose_popup(const std::string& caption) {
  // Taken out of popup_ before the click, so a menu opened by the item's own handler is kept. A
  // wrong caption also leaves none open.
  MenuItem* menu = std::exchange(popup_, nullptr);
  MenuItem* item = menu ? menu->find_path({caption}) : nullptr;
  if (!item) throw std::out_of_range("no pop-up menu item " + caption);
  app_->click_menu(*item);
  settle();
}

void HeadlessDriver::close(Form& form) {
  app_->close_box(form);
  settle();
}

void HeadlessDriver::advance(std::int64_t ms) {
  const std::int64_t target = clock.monotonic_ms() + ms;
  while (!app_->ended()) {
    // Asked anew each round, so a timer set again by a tick can fire again within the span. From
    // 1000 with ms 500, a timer due at 1200 fires with the clock at 1200, one due at 1600 waits,
    // and the clock ends at 1500.
    auto due = app_->next_timer_due();
    if (!due || *due > target) break;
    clock.set_monotonic(*due);
    app_->tick_timers();
  }
  clock.set_monotonic(target);
  settle();
}

void HeadlessDriver::on_modal(std::string form_name, std::function<void(Form&)> actions) {
  // Unlike a scripted box, the actions are not used up: they serve each later opening until
  // replaced.
  modal_actions_[std::move(form_name)] = std::move(actions);
}

void HeadlessDriver::run_modal(Form& form) {
  auto it = modal_actions_.find(form.name());
  if (it == modal_actions_.end()) throw UnexpectedModal("unexpected modal window " + form.name());
  settle();
  it->second(form);
  settle();
  // A real modal window would go on waiting here, so one left visible fails the test, unless the
  // program has ended.
  if (form.visible() && !app_->ended()) {
    throw UnexpectedModal("modal window " + form.name() + " still open after its actions");
  }
}

}  // namespace brenvox::forms
