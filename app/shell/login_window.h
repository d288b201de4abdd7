// The login window frmLogin: shown modally by Main until a login succeeds.
// At program start it first checks the Internet connection and, with the
// site's update-check account, whether a newer version of the program is
// published, in which case it starts the launcher and ends the program. Its
// OK logs the operator into the typed work area through the session's query
// control, applies the work area's password rules, checks in "Utenti" that
// the operator may use this program there, changes the password in every
// area when a new one was typed, and leaves the operator's data in the
// module state. Cancel ends the program.
#pragma once

#include "app/shell/shell_context.h"
#include "platform/forms/form_definition.h"

namespace tavrel::shell {

class LoginWindow : public brenvox::forms::DefinedForm {
 public:
  LoginWindow(brenvox::forms::Application& app, ShellContext& context);

  // Set once a login has succeeded; the window then hides itself.
  bool OK = false;

 protected:
  void on_load() override;
  void on_activate() override;
  void on_query_unload(bool& cancel, brenvox::forms::UnloadReason reason) override;

 private:
  ShellContext& context_;
};

}  // namespace tavrel::shell
