// Text on the desktop's clipboard that outlives the program's windows. On
// X11 (and Wayland) the text stays in the program that put it there; a
// clipboard manager takes a copy when the program ends, but without one the
// text would go with the program. So the program can stay on, without
// windows, until another program has read the text or put its own.
#pragma once

#include <QString>
#include <chrono>

namespace brenvox::forms {

// Puts the text on the clipboard; false when the clipboard does not give it
// back.
bool put_text_on_clipboard(const QString& text);

// Returns at once when this program's text is not on the clipboard or a
// clipboard manager will take it at the exit; otherwise hides the
// program's windows that are left and serves the text
// until another program has read it (and a moment for the reader's further
// requests), has put its own text there, or the limit has passed.
void keep_clipboard_until_taken(std::chrono::milliseconds limit);

}  // namespace brenvox::forms
