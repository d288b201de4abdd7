/*
 * Translates Qt's key and mouse events into the codes that the form models work with.
 * virtual_key() tries the keypad table, then the table of keys with a code of their own, and last
 * the character the key types. typed_character() answers separately which character a press
 * enters, so one press can yield both a key code and a character.
 */
#include "platform/forms/qt/qt_input.h"

#include "platform/forms/qt/qt_text.h"

namespace brenvox::forms {

namespace {

// The keys that have a code of their own, 0 for a key known by its character.
int named_key(int key) {
  // Letters, digits and function keys run in sequence in both sets, so the offset carries over:
  // Qt::Key_C is 2 past Key_A and gives vk::kA + 2.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk::kA + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::k0 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk::kF1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return vk::kBack;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own. It becomes a plain Tab here, and shift_mask() adds
    // the Shift.
    case Qt::Key_Backtab: return vk::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::kReturn;
    case Qt::Key_Shift: return vk::kShift;
    case Qt::Key_Control: return vk::kControl;
    case Qt::Key_Alt: return vk::kMenu;
    case Qt::Key_Escape: return vk::kEscape;
    case Qt::Key_Space: return vk::kSpace;
    case Qt::Key_PageUp: return vk::kPrior;
    case Qt::Key_PageDown: return vk::kNext;
    case Qt::Key_End: return vk::kEnd;
    case Qt::Key_Home: return vk::kHome;
    case Qt::Key_Left: return vk::kLeft;
    case Qt::Key_Up: return vk::kUp;
    case Qt::Key_Right: return vk::kRight;
    case Qt::Key_Down: return vk::kDown;
    case Qt::Key_Insert: return vk::kInsert;
    case Qt::Key_Delete: return vk::kDelete;
    case Qt::Key_Minus: return vk::kMinus;
    case Qt::Key_Period: return vk::kPeriod;
    case Qt::Key_Less:
    case Qt::Key_Greater: return vk::kOem102;
    default: return 0;
  }
}

// A result of 0 sends the key on to named_key(), which is how the keypad's Enter and its arrows
// still get their usual codes.
int keypad_key(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return vk::kNumpad0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return vk::kMultiply;
    case Qt::Key_Plus: return vk::kAdd;
    case Qt::Key_Minus: return vk::kSubtract;
    // The keypad's point types the layout's decimal sign, a comma on Italian ones.
    case Qt::Key_Period:
    case Qt::Key_Comma: return vk::kDecimal;
    case Qt::Key_Slash: return vk::kDivide;
    default: return 0;
  }
}

}  // namespace

int virtual_key(const QKeyEvent& event) {
  const int key = event.key();
  // The keypad goes first because Qt uses the same key values for both digit rows: a keypad 5 must
  // give vk::kNumpad0 + 5, where named_key() would give vk::k0 + 5.
  if (event.modifiers() & Qt::KeypadModifier) {
    if (const int code = keypad_key(key)) return code;
  }
  if (const int code = named_key(key)) return code;
  // Any other key is known by the character it types, so the program's
  // key filters see every character.
  const int character = event.text().isEmpty() ? 0 : cp1252_code(event.text().toUcs4().value(0));
  // Both 0 (no text) and -1 (no Windows-1252 code) end as "no key".
  return character > 0 ? key_of_character(static_cast<unsigned char>(character)).key : 0;
}

int shift_mask(Qt::KeyboardModifiers modifiers, int key) {
  int mask = 0;
  if (modifiers & Qt::ShiftModifier || key == Qt::Key_Backtab) mask |= kShiftMask;
  if (modifiers & Qt::ControlModifier) mask |= kCtrlMask;
  if (modifiers & Qt::AltModifier) mask |= kAltMask;
  return mask;
}

MouseButton mouse_button(Qt::MouseButtons buttons) {
  // With several buttons held, left wins over right and right over middle.
  if (buttons & Qt::LeftButton) return MouseButton::left;
  if (buttons & Qt::RightButton) return MouseButton::right;
  if (buttons & Qt::MiddleButton) return MouseButton::middle;
  return MouseButton::none;
}

MouseButton mouse_button(const QMouseEvent& event) {
  // Qt gives a move event no button of its own, so the held buttons are asked instead.
  return mouse_button(event.type() == QEvent::MouseMove ? event.buttons() : Qt::MouseButtons(event.button()));
}

int typed_character(const QKeyEvent& event) {
  const int key = event.key();
  if (event.modifiers() & Qt::AltModifier) return 0;
  // Delete types nothing, though the desktop sends it with the DEL character.
  if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete) return 0;
  if (event.modifiers() & Qt::ControlModifier) {
    // Ctrl+A gives 1, Ctrl+C gives 3 and Ctrl+Z gives 26; Ctrl with any other key types nothing.
    return key >= Qt::Key_A && key <= Qt::Key_Z ? 1 + (key - Qt::Key_A) : 0;
  }
  if (event.text().isEmpty()) return 0;
  // Only the first code point counts. toUcs4() joins surrogate pairs, so a character beyond 16
  // bits is looked up whole and gives -1.
  const int code = cp1252_code(event.text().toUcs4().value(0));
  return code == 0 ? 0 : code;
}

}  // namespace brenvox::forms
