// The login window frmLogin: shown modally by Main until a login succeeds.
// At program start it first checks the Internet connection and, with the
// site's update-check account, whether a newer version of the program is
// published, in which case it starts the launcher and ends the program. Its
// OK logs the operator into the typed work area through the session's query
// control, applies the work area's password rules, checks in "Utenti" that
// the operator may use this program there, changes the password in every
// area when a new one was typed, and leaves the operator's data in the
// module state. Cancel ends the program. Ending the program here means
// Application::end(): Main looks at ended() when the modal window returns.
#pragma once

#include <string>

#include "app/shell/login_rules.h"
#include "app/shell/shell_context.h"
#include "platform/forms/form_definition.h"

namespace brenvox::forms {
class CommandButton;
class PictureBox;
class TextBox;
}  // namespace brenvox::forms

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
  struct UserRow;
  // How a login attempt ended: admitted, refused in silence (the password
  // is selected for retyping), or refused with a message.
  enum class Outcome { admitted, refused, told };

  // The update check of a program start; false when it ended the program.
  bool check_for_update();
  bool run_first_checks();
  void cmdOK_Click();
  void cmdCancel_Click();
  // Logs in with what was typed.
  Outcome log_in();
  // What the password rules and the user's row allow.
  Outcome admission(const PasswordRules& rules, const UserRow& row);
  void change_password(const std::string& area_list);
  // A refusal with a message: the session this attempt opened is closed.
  Outcome refuse(const std::string& text);
  // Closes the session when one is open, outside a change of work area.
  void close_own_session();
  // Sends a statement and starts it, unchecked.
  void submit(const std::string& statement);
  PasswordRules read_password_rules();
  bool relogin() const;

  ShellContext& context_;
  brenvox::forms::TextBox& txtUserName;
  brenvox::forms::TextBox& txtPassword;
  brenvox::forms::TextBox& txtArea;
  brenvox::forms::TextBox& TxtEmail;
  brenvox::forms::TextBox& NPassWord;
  brenvox::forms::TextBox& CPassWord;
  brenvox::forms::CommandButton& cmdOK;
  brenvox::forms::CommandButton& cmdCancel;
  brenvox::forms::PictureBox& Picture3;
  // Set while the first checks run: the yield that draws the window lets
  // clicks through, and an OK then would log in only for the update check
  // to log the session out again.
  bool checking_ = false;
};

}  // namespace tavrel::shell
