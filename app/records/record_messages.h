// The record-form engine's message boxes: modal, titled with the program's
// title, the text exact. One place, so that every question of a save, a
// duplicate or a detail-row edit looks alike.
#pragma once

#include <string>

#include "platform/msgbox/message_box.h"

namespace brenvox::forms {
class Application;
}

namespace tavrel::records {

// What a window that this version does not have yet says instead of opening.
inline constexpr const char* kWindowNotAvailable =
    "Questa finestra non \xE8 ancora disponibile in questa versione del programma.";

// An OK box.
void tell(brenvox::forms::Application& app, std::string text);
// A question; default_button indexes the buttons (0 the first). The answer.
brenvox::MsgAnswer ask(brenvox::forms::Application& app, std::string text, brenvox::MsgButtons buttons,
                       int default_button = 0);

}  // namespace tavrel::records
