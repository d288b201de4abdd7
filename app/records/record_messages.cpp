// The record-form engine's message boxes (see record_messages.h).
#include "app/records/record_messages.h"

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
  ask(app, std::move(text), brenvox::MsgButtons::ok);
}

}  // namespace tavrel::records
