// A person's Qt key and mouse events in the models' vocabulary: the
// system's virtual-key codes, shift masks, mouse buttons and Windows-1252
// characters.
#pragma once

#include <QKeyEvent>
#include <QMouseEvent>

#include "platform/forms/keys.h"

namespace brenvox::forms {

// The virtual-key code of a key press or release, 0 for none.
int virtual_key(const QKeyEvent& event);
int shift_mask(Qt::KeyboardModifiers modifiers, int qt_key = 0);
MouseButton mouse_button(Qt::MouseButtons buttons);
// The button of a press or release, the held one of a move.
MouseButton mouse_button(const QMouseEvent& event);

// The character a key press types: 0 for none (Alt held, Tab, keys without
// text), -1 for one with no Windows-1252 code, which cannot be typed.
// Ctrl with a letter types the control character, as the system's keyboards do.
int typed_character(const QKeyEvent& event);

}  // namespace brenvox::forms
