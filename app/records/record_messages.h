// The record-form engine's message boxes: modal, titled with the program's
// title, the text exact. One place, so that every question of a save, a
// duplicate or a detail-row edit looks alike.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/records/module_state.h"
#include "platform/msgbox/message_box.h"

namespace brenvox::forms {
class Application;
}
namespace brenvox::fendrix {
class InputField;
}

namespace tavrel::records {

// What a command says when the window it leads to belongs to a later
// version; it changes nothing.
inline constexpr const char* kWindowNotAvailable =
    "Questa finestra non \xE8 ancora disponibile in questa versione del programma.";

// What a guarded command says to a keyword that is not the site's; it
// does nothing.
inline constexpr const char* kWrongKeyword = "Parola chiave errata: rivolgersi all'amministratore del sistema ";

// The maker of the data window `name`, or nullptr after telling the user
// that this version does not have that window.
const DataFormMaker* maker_or_tell(brenvox::forms::Application& app, const ModuleState& state, std::string_view name);
// A new instance of that window, or nullptr after telling the user.
std::shared_ptr<DataForm> make_window_or_tell(brenvox::forms::Application& app, ModuleState& state,
                                              std::string_view name);

// An OK box.
void tell(brenvox::forms::Application& app, std::string text);
// That a field must be filled in, naming it by its help line.
void tell_missing(brenvox::forms::Application& app, const brenvox::fendrix::InputField& field);
// A question; default_button indexes the buttons (0 the first). The answer.
brenvox::MsgAnswer ask(brenvox::forms::Application& app, std::string text, brenvox::MsgButtons buttons,
                       int default_button = 0);

}  // namespace tavrel::records
