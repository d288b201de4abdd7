// A stand-in for the login window, which is built beside Main, so that
// these tests link on their own: it logs the typed operator into the typed
// work area and nothing more.
// Removed once the real parts are in the library.
#include <string>

#include "app/shell/login_window.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/text_box.h"

namespace tavrel::shell {

namespace {

const brenvox::forms::FormDefinition& login_definition() {
  static const auto definition = brenvox::forms::FormDefinition::parse(R"(form frmLogin top_level
bounds 0 0 4000 2400
control text_box txtUserName
  bounds 120 120 2000 285
control text_box txtPassword
  bounds 120 480 2000 285
control text_box txtArea
  bounds 120 840 2000 285
control command_button cmdOK
  default yes
  bounds 120 1320 1000 375
control command_button cmdCancel
  cancel yes
  bounds 1320 1320 1000 375
)",
                                                                        "login.form",
                                                                        brenvox::forms::standard_control_kinds());
  return definition;
}

}  // namespace

LoginWindow::LoginWindow(brenvox::forms::Application& app, ShellContext& context)
    : DefinedForm(app, login_definition()), context_(context) {
  get<brenvox::forms::CommandButton>("cmdOK").on_click = [this] {
    brenvox::corvinde::QueryControl& control = *context_.state.Corvinde1;
    if (context_.state.ReloginFlag) control.Disconnessione();
    control.User = get<brenvox::forms::TextBox>("txtUserName").text();
    control.Passwd = get<brenvox::forms::TextBox>("txtPassword").text();
    control.Database = get<brenvox::forms::TextBox>("txtArea").text();
    OK = control.Connessione() == 0;
    if (OK) {
      context_.state.CurrentArea = control.Database;
      hide();
    }
  };
  get<brenvox::forms::CommandButton>("cmdCancel").on_click = [this] { this->app().end(); };
}

void LoginWindow::on_load() {}
void LoginWindow::on_activate() {}
void LoginWindow::on_query_unload(bool&, brenvox::forms::UnloadReason) {}

}  // namespace tavrel::shell
