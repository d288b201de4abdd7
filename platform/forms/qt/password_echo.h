// Typing hidden behind the character a form asks for ("*"), where the
// desktop's style would show its own bullet.
#pragma once

class QLineEdit;
class QWidget;

namespace brenvox::forms {

// Shows each character of the line edit as `shown` (Windows-1252), or the
// text itself when `shown` is 0.
void set_password_character(QLineEdit& edit, char shown);
// The same for the line edits inside a dialog, such as an input box's.
void set_password_character_within(QWidget& dialog, char shown);

}  // namespace brenvox::forms
