// The record-form engine's message boxes (see record_messages.h).
#include "app/records/record_messages.h"

#include "app/records/data_form.h"
#include "platform/forms/application.h"

namespace tavrel::records {

brenvox::MsgAnswer ask(brenvox::forms::Application& app, std::string text, brenvox::MsgButtons buttons,
                       int default_button) {
  brenvox::MessageBoxRequest box;
  box.text = std::move(text);
  box.title = app.title();
  box.buttons = buttons;
  box.default_button = default_button;
  return app.boxes().show(box);
}

void tell(brenvox::forms::Application& app, std::string text) {
  // The answer is dropped, since an OK box leaves nothing to choose.
  ask(app, std::move(text), brenvox::MsgButtons::ok);
}

void tell_missing(brenvox::forms::Application& app, const brenvox::fendrix::InputField& field) {
  tell(app, "E' obbligatorio riempire il campo " + field.tooltip());
}

const DataFormMaker* maker_or_tell(brenvox::forms::Application& app, const ModuleState& state, std::string_view name) {
  const auto maker = state.data_form_makers.find(name);
  // The pointer leads into the map's own entry. It stays valid while that entry exists, even when
  // other forms are registered, because a std::map does not move its nodes.
  if (maker != state.data_form_makers.end()) return &maker->second;
  tell(app, kWindowNotAvailable);
  return nullptr;
}

std::shared_ptr<DataForm> make_window_or_tell(brenvox::forms::Application& app, ModuleState& state,
                                              std::string_view name) {
  const DataFormMaker* maker = maker_or_tell(app, state, name);
  // On nullptr the user has already been told, so a caller just stops and shows no second message.
  // Otherwise each call runs the maker again and the caller shares ownership of the window it
  // returns.
  return maker ? (*maker)(app, state) : nullptr;
}

}  // namespace tavrel::records
