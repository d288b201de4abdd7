// The path of a person's keys and clicks through a program: key preview,
// menu shortcuts, form navigation (Tab, default and cancel buttons), the
// control's key events and its own editing; focus before a click.
#include <algorithm>

#include "platform/forms/application.h"
#include "platform/forms/control.h"

namespace brenvox::forms {

namespace {

// The character a key makes, 0 for none: Ctrl with a letter makes its
// control character, as the system's keyboards do; Alt makes none.
int character_of_key(int key, int shift) {
  const bool upper = shift & kShiftMask;
  const bool letter = key >= vk::kA && key < vk::kA + 26;
  // Tested before Ctrl, so Ctrl+Alt makes no character either. Ctrl+C alone gives 1 + 2 = 3.
  if (shift & kAltMask) return 0;
  if (shift & kCtrlMask) return letter ? 1 + (key - vk::kA) : 0;
  if (letter) return (upper ? 'A' : 'a') + (key - vk::kA);
  // Returning the key itself relies on the digit keys having the codes of the characters '0' to
  // '9'. A shifted digit falls through to the switch and makes no character.
  if (key >= vk::k0 && key <= vk::k0 + 9 && !upper) return key;
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) return '0' + (key - vk::kNumpad0);
  switch (key) {
    case vk::kReturn: return ch::kEnter;
    case vk::kBack: return ch::kBackspace;
    case vk::kEscape: return ch::kEscape;
    case vk::kSpace: return ' ';
    case vk::kMinus: return upper ? '_' : '-';
    case vk::kPeriod: return upper ? 0 : '.';
    case vk::kOemComma: return upper ? 0 : ',';
    case vk::kSubtract: return '-';
    case vk::kDecimal: return '.';
    default: return 0;
  }
}

}  // namespace

// Finds the key to announce for a typed character. type_character() delivers the character itself,
// so the stroke matters only to the key-down and key-up steps; an empty stroke means there are
// none.
KeyStroke key_of_character(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return {vk::kA + (c - 'A'), kShiftMask};
  if (c >= 'a' && c <= 'z') return {vk::kA + (c - 'a'), 0};
  if (c >= '0' && c <= '9') return {vk::k0 + (c - '0'), 0};
  switch (c) {
    case ' ': return {vk::kSpace, 0};
    case '-': return {vk::kMinus, 0};
    case '_': return {vk::kMinus, kShiftMask};
    case '.': return {vk::kPeriod, 0};
    case ',': return {vk::kOemComma, 0};
    case '<': return {vk::kOem102, 0};
    case '>': return {vk::kOem102, kShiftMask};
    case ';': return {vk::kOem1, 0};
    case ':': return {vk::kOem1, kShiftMask};
    case '=': return {vk::kOemPlus, 0};
    case '+': return {vk::kOemPlus, kShiftMask};
    case '/': return {vk::kOem2, 0};
    case '?': return {vk::kOem2, kShiftMask};
    case '`': return {vk::kOem3, 0};
    case '~': return {vk::kOem3, kShiftMask};
    case '[': return {vk::kOem4, 0};
    case '{': return {vk::kOem4, kShiftMask};
    case '\\': return {vk::kOem5, 0};
    case '|': return {vk::kOem5, kShiftMask};
    case ']': return {vk::kOem6, 0};
    case '}': return {vk::kOem6, kShiftMask};
    case '\'': return {vk::kOem7, 0};
    case '"': return {vk::kOem7, kShiftMask};
    case ch::kBackspace: return {vk::kBack, 0};
    case ch::kEnter: return {vk::kReturn, 0};
    case ch::kEscape: return {vk::kEscape, 0};
    // Characters without a case above, such as '!' and the bytes from 0x80 up, share kOem8; the
    // remaining control characters get the empty stroke.
    default: return c > ' ' && c != 0x7F ? KeyStroke{vk::kOem8, 0} : KeyStroke{};
  }
}

// Offers a key to each possible taker in turn and returns 0 once it is used up or the program has
// ended, else the key as it stands after the control's handler. The order decides who wins: the
// focused control's preview comes before the menu shortcuts, these before Tab, Enter and Escape,
// and on_key_down sees only what is left.
int Application::key_down_events(int key, int shift) {
  Form* form = keyboard_form();
  if (!form || ended_) return 0;
  Control* control = form->focused();
  if (control && control->key_preview && control->key_preview(key, shift)) return 0;
  if (MenuItem* item = form->menu().find_shortcut({key, shift})) {
    click_menu(*item);
    return 0;
  }
  // Tried second, so a window's own shortcut wins over the same one in the main window.
  if (main_window_ && form != main_window_) {
    if (MenuItem* item = main_window_->menu().find_shortcut({key, shift})) {
      click_menu(*item);
      return 0;
    }
  }
  if (form == active_child_ && switches_child(key, shift)) return 0;
  // Tab is used up even with nowhere to go, so on_key_down sees it only with Ctrl or Alt held.
  if (key == vk::kTab && !(shift & (kCtrlMask | kAltMask))) {
    if (Control* next = form->next_in_tab_order(control, shift & kShiftMask)) set_focus(*next);
    return 0;
  }
  if (key == vk::kReturn && !shift) {
    // A focused button stands in for the default button.
    auto* button = dynamic_cast<CommandButton*>(control);
    // The cast gives null for another kind of control and for no focus at all. click() ignores an
    // unusable button, yet Enter still counts as used.
    if (!button) button = form->default_button();
    if (button) {
      click(*button);
      return 0;
    }
  }
  if (key == vk::kEscape && !shift) {
    if (CommandButton* button = form->cancel_button()) {
      click(*button);
      return 0;
    }
  }
  if (!control) return key;
  if (control->on_key_down) control->on_key_down(key, shift);
  return ended_ ? 0 : key;
}

// The keys of the main window's children, as every multiple-document
// window has them: Ctrl+F4 closes the active child, Ctrl+F6 and Ctrl+Tab
// go to the next one, with Shift to the one before.
bool Application::switches_child(int key, int shift) {
  const int held = shift & (kShiftMask | kCtrlMask | kAltMask);
  if (key == vk::kF1 + 3 && held == kCtrlMask) {
    close_box(*active_child_);
    return true;
  }
  // Shift is masked out because it only picks the direction; with Alt held the key is not taken
  // here.
  if ((key != vk::kF1 + 5 && key != vk::kTab) || (held & ~kShiftMask) != kCtrlMask) return false;
  std::vector<Form*> shown;
  for (Form* child : children()) {
    if (child->visible()) shown.push_back(child);
  }
  const auto at = std::find(shown.begin(), shown.end(), active_child_);
  // The keys are taken even when there is no other visible child to go to, so the control does not
  // see them.
  if (shown.size() < 2 || at == shown.end()) return true;
  const std::size_t here = std::size_t(at - shown.begin());
  // Adding the size before subtracting keeps the unsigned index from wrapping below zero: with
  // three shown, back from 0 is (0 + 3 - 1) % 3 = 2, and on from 2 is 3 % 3 = 0.
  const std::size_t next = held & kShiftMask ? (here + shown.size() - 1) % shown.size() : (here + 1) % shown.size();
  choose_window(*shown[next]);
  return true;
}

// The result tells press_key() and type_character() whether a character may follow. A used-up key
// also skips the control's own editing.
bool Application::key_down(int key, int shift) {
  const int left = key_down_events(key, shift);
  if (left == 0) return false;
  // The form and focus are looked up again, because a handler may have closed the one or moved the
  // other.
  if (Form* form = keyboard_form(); form && form->focused()) form->focused()->default_key_down(left, shift);
  return true;
}

int Application::key_press_events(int character) {
  Form* form = keyboard_form();
  if (!form || ended_) return 0;
  Control* control = form->focused();
  if (!control) return 0;
  if (control->on_key_press) control->on_key_press(character);
  return ended_ ? 0 : character;
}

void Application::key_press(int character) {
  const int left = key_press_events(character);
  if (left == 0) return;
  keyboard_form()->focused()->default_key_press(left);
}

void Application::key_up(int key, int shift) {
  Form* form = keyboard_form();
  if (!form || ended_) return;
  Control* control = form->focused();
  if (control && control->on_key_up) control->on_key_up(key, shift);
}

void Application::press_key(int key, int shift) {
  if (key_down(key, shift)) {
    if (int character = character_of_key(key, shift)) key_press(character);
  }
  // Sent even when the key-down was used up, and to whatever has the focus by now: after Tab, the
  // control it moved to.
  key_up(key, shift);
}

void Application::type_character(unsigned char character) {
  KeyStroke stroke = key_of_character(character);
  if (stroke.key == 0) {
    key_press(character);
    return;
  }
  // The typed character is passed on directly, since character_of_key() has none for keys such as
  // that of ';'.
  if (key_down(stroke.key, stroke.shift)) key_press(character);
  key_up(stroke.key, stroke.shift);
}

void Application::mouse_down(Control& control, MouseButton button, int shift, int x, int y) {
  // Comes first so that a handler asking a Grid for mouse_row() gets the cell of this event.
  control.pointer_at(x, y);
  if (!ended_) control.own_mouse_down(button, shift, x, y);
  if (control.on_mouse_down && !ended_) control.on_mouse_down(button, shift, x, y);
}

void Application::mouse_up(Control& control, MouseButton button, int shift, int x, int y) {
  control.pointer_at(x, y);
  if (control.on_mouse_up && !ended_) control.on_mouse_up(button, shift, x, y);
}

void Application::mouse_move(Control& control, MouseButton button, int shift, int x, int y) {
  control.pointer_at(x, y);
  if (control.on_mouse_move && !ended_) control.on_mouse_move(button, shift, x, y);
}

void Application::mouse_move_on_form(Form& form, MouseButton button, int shift, int x, int y) {
  if (form.loaded() && !ended_) form.on_mouse_move(button, shift, x, y);
}

void Application::click(Control& control, MouseButton button, int x, int y) {
  if (!control.usable() || ended_) return;
  // Focus moved by the mouse keeps what was typed: the losing control
  // settles it as Tab would. When the losing control keeps the focus (its
  // check failed), the click is not made: the clicked command must not act
  // on refused input. A control out of the Tab sequence still takes the
  // focus from a click.
  if (button == MouseButton::left && control.can_focus()) {
    Control* leaving = control.form().focused();
    if (leaving && leaving != &control && !leaving->own_leave_by_click()) return;
    set_focus(control);
    // Calling set_focus() is not enough: unless the control really holds the focus now, the click
    // is dropped.
    if (control.form().focused() != &control) return;
  }
  mouse_down(control, button, 0, x, y);
  mouse_up(control, button, 0, x, y);
  // The click proper follows both mouse events. A right click ends with those two and has moved no
  // focus.
  if (button == MouseButton::left && !ended_) control.person_click(x, y);
}

void Application::double_click(Control& control, int x, int y) {
  click(control, MouseButton::left, x, y);
  second_click(control, x, y);
}

void Application::second_click(Control& control, int x, int y) {
  // Tested afresh, because the first click may have disabled the control or ended the program.
  // There is no second person_click(): a double click runs as down, up, click, down, double click,
  // up.
  if (!control.usable() || ended_) return;
  mouse_down(control, MouseButton::left, 0, x, y);
  control.own_double_click();
  if (control.on_dbl_click) control.on_dbl_click();
  mouse_up(control, MouseButton::left, 0, x, y);
}

void Application::click_menu(MenuItem& item) {
  // Menu shortcuts come through here too, so a disabled or hidden item does nothing by key either.
  if (!item.enabled() || !item.visible() || ended_) return;
  if (item.on_click) item.on_click();
}

void Application::popup_menu(MenuItem& menu) {
  if (backend_ && !ended_) backend_->popup_menu(menu);
}

// Closing the last loaded form that is not a child ends the program. A loaded but hidden form
// still counts and keeps it running, open children do not, and when unload() returns false nothing
// more happens.
void Application::close_box(Form& form) {
  const bool top_level = form.kind() != FormKind::mdi_child;
  if (!unload(form, UnloadReason::user) || !top_level) return;
  for (const auto& other : forms_) {
    if (other->loaded() && other->kind() != FormKind::mdi_child) return;
  }
  end();
}

}  // namespace brenvox::forms
