// The login window's handlers (see login_window.h).
#include "app/shell/login_window.h"

#include <cmath>
#include <ctime>
#include <optional>
#include <vector>

#include "app/database/schema_scripts.h"
#include "app/records/checked_statement.h"
#include "app/records/record_messages.h"
#include "app/shell/internet_connection.h"
#include "app/shell/shell_forms.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/text_box.h"

namespace tavrel::shell {

namespace {

namespace forms = brenvox::forms;
namespace controls = brenvox::controls;
using brenvox::corvinde::QueryControl;
using controls::FormValue;
using schema::kProgramName;
using schema::kUsersDatabase;

// The executable's name as the launcher reads it: six characters.
constexpr const char* kProgramFile = "tavrel";
// Appended to the installation folder, hence the leading slash.
constexpr const char* kLauncherFile = "/gavrotti";

// The three columns are read back by position as major, minor and revision in run_first_checks.
constexpr const char* kVersionQuery = "select Rmaj,Rmin,Rrev from funzioni where programma=='Tavrel' for extract;";
// read_password_rules takes these columns by position: days, length, digits.
constexpr const char* kRulesQuery = "select pwvalgg,pwminalf,pwminnum from ana__azi for extract;";

constexpr const char* kNoInternet = "Collegamento internet assente: impossibile connettersi al server";
constexpr const char* kTooLong = "Lunghezza superiore a 8 caratteri non consentita";
constexpr const char* kRetype = "Ridigitare la nuova password";
constexpr const char* kRulesBroken = "La nuova password non rispetta i requisiti richiesti";
constexpr const char* kExpired = "La password \xE8 scaduta";
constexpr const char* kNotChanged = "La nuova password non \xE8 stata registrata in: ";

// CHAR columns come back padded to their width.
std::string column_text(const FormValue& value) {
  std::string text = controls::display_text(value);
  // When the text is all spaces find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int column_number(const FormValue& value) {
  const std::optional<double> number = controls::to_number(value);
  // A value that is no number, or one that cannot be rounded to a long, ends as 0.
  const std::optional<std::int32_t> rounded = number ? controls::round_to_long(*number) : std::nullopt;
  return rounded.value_or(0);
}

std::string trimmed(const std::string& text) {
  // Text made only of spaces and tabs is handled first, since the cut below needs a first
  // character to start from.
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "The command line, trimmed, is empty".
bool started_with_argument(const std::vector<std::string>& arguments) {
  // An argument of blanks alone does not count as one.
  for (const std::string& argument : arguments)
    if (!trimmed(argument).empty()) return true;
  return false;
}

// A date column as the engine delivers it: eight digits DDMMYYYY.
std::optional<FormValue> date_of(const FormValue& value) {
  if (value.kind() == controls::ValueKind::Date) return value;
  if (value.kind() != controls::ValueKind::Text) return std::nullopt;
  const std::string& text = value.as_text();
  if (text.size() != 8 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // The initializer takes year, month and day, the reverse of the text's order: "05032024" gives
  // {2024, 3, 5}.
  return FormValue::date({std::stoi(text.substr(4)), std::stoi(text.substr(2, 2)), std::stoi(text.substr(0, 2))});
}

double days_since(const FormValue& changed, const std::tm& now) {
  const std::optional<FormValue> day = date_of(changed);
  // std::tm counts years from 1900 and months from 0.
  const std::optional<FormValue> today = FormValue::date({now.tm_year + 1900, now.tm_mon + 1, now.tm_mday});
  if (!day || !today) return kNeverChangedDays;
  // The floor drops the time of day, so a change at 23:00 yesterday is one day old at 01:00 today.
  return std::floor(today->as_date_serial()) - std::floor(day->as_date_serial());
}

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// The launcher by argument vector, minimized and not waited for; its one
// argument is the mode digit, the program's name and the installation folder.
void start_launcher(forms::Application& app, const std::string& folder, const std::string& level) {
  forms::ProgramStart start;
  // With level "1" and folder "/opt/app" the launcher is "/opt/app/gavrotti" and its argument
  // "1tavrel/opt/app". The three parts are joined without separators, so the digit has to stay one
  // character and the name six.
  start.arguments = {folder + kLauncherFile, level + kProgramFile + folder};
  start.mode = forms::WindowMode::minimized;
  start.wait = false;
  app.services().starter->start(start);
}

}  // namespace

// The operator's row in utenti, with the padding already cut from the texts. The last change stays
// as the engine gave it, and days_since interprets it.
struct LoginWindow::UserRow {
  std::string program, areas, email;
  std::int16_t operator_code = 0;
  FormValue last_change;
};

// The controls are found by name in login.form. The context is kept by reference and has to
// outlive the window, since the handlers and the login write their results into its state.
LoginWindow::LoginWindow(forms::Application& app, ShellContext& context)
    : DefinedForm(app, shell_form("login.form")),
      context_(context),
      txtUserName(get<forms::TextBox>("txtUserName")),
      txtPassword(get<forms::TextBox>("txtPassword")),
      txtArea(get<forms::TextBox>("txtArea")),
      TxtEmail(get<forms::TextBox>("TxtEmail")),
      NPassWord(get<forms::TextBox>("NPassWord")),
      CPassWord(get<forms::TextBox>("CPassWord")),
      cmdOK(get<forms::CommandButton>("cmdOK")),
      cmdCancel(get<forms::CommandButton>("cmdCancel")),
      Picture3(get<forms::PictureBox>("Picture3")) {
  for (forms::TextBox* secret : {&txtPassword, &NPassWord, &CPassWord}) secret->set_password_char('*');
  cmdOK.on_click = [this] { cmdOK_Click(); };
  cmdCancel.on_click = [this] { cmdCancel_Click(); };
}

// Tells a login over a running session from the one at program start. It is read from the shared
// state at each call and decides whether the first checks run and who closes the session.
bool LoginWindow::relogin() const { return context_.state.ReloginFlag; }

// Offers the area and user that cmdOK_Click saved last, under the same section and names.
void LoginWindow::on_load() {
  forms::Settings& settings = *app().services().settings;
  txtArea.set_text(settings.get(app().title(), kSettingsSection, "Area"));
  txtUserName.set_text(settings.get(app().title(), kSettingsSection, "Utente"));
}

void LoginWindow::on_activate() {
  // False means that the program is already ending, so the window is not prepared for typing.
  if (!relogin() && !check_for_update()) return;
  Picture3.set_visible(false);
  txtPassword.set_focus();
}

bool LoginWindow::check_for_update() {
  // run_first_checks handles waiting events, so a click on OK can arrive in the middle of it.
  // While this flag is set cmdOK_Click returns at once and leaves the shared query control alone.
  checking_ = true;
  const bool usable = run_first_checks();
  checking_ = false;
  return usable;
}

bool LoginWindow::run_first_checks() {
  app().do_events();
  if (!IsInternetConnected(context_.site)) {
    records::tell(app(), kNoInternet);
    app().end();
    return false;
  }
  // Without the site's account the control would ask for a login of its own.
  if (context_.site.update_check_user.empty()) return true;
  QueryControl& control = *context_.state.Corvinde1;
  control.User = context_.site.update_check_user;
  control.Passwd = context_.site.update_check_password;
  control.Database = kUsersDatabase;
  if (control.Connessione() != 0) {
    // The control has shown why; a session left half-open would refuse
    // the operator's own login.
    close_own_session();
    return true;
  }
  // Started with any argument that is not blank, the program skips the version comparison and goes
  // on to the login.
  if (!started_with_argument(context_.arguments)) {
    std::string level;
    control.TestoDal = kVersionQuery;
    // The level stays empty unless exactly one row comes back, so a failed version query lets the
    // login go on.
    if (control.Send() == 0 && control.ExecR() == 1) {
      const ProgramVersion published{column_number(control.Dati(1, 1)), column_number(control.Dati(1, 2)),
                                     column_number(control.Dati(1, 3))};
      level = update_level(context_.version, published);
    }
    submit(std::string("close database ") + kUsersDatabase + ";");
    if (!level.empty()) {
      start_launcher(app(), context_.installation_folder, level);
      app().end();
      return false;
    }
  }
  // The site's account has done its work; the session is closed so that the operator's login can
  // open one under its own user.
  control.Disconnessione();
  return true;
}

// For statements whose outcome is not needed: one that Send refuses is not executed, and the
// caller learns nothing. Where the result matters, change_password uses run_checked instead.
void LoginWindow::submit(const std::string& statement) {
  QueryControl& control = *context_.state.Corvinde1;
  control.TestoDal = statement;
  if (control.Send() == 0) control.Execute();
}

// Closes only the session that a login at program start has opened. In a relogin it does nothing,
// and cmdOK_Click disconnects before its next attempt.
void LoginWindow::close_own_session() {
  QueryControl& control = *context_.state.Corvinde1;
  if (!relogin() && control.connected()) control.Disconnessione();
}

// Gives the caller Outcome::told, so that cmdOK_Click does not handle the refusal a second time.
LoginWindow::Outcome LoginWindow::refuse(const std::string& text) {
  records::tell(app(), text);
  close_own_session();
  return Outcome::told;
}

void LoginWindow::cmdOK_Click() {
  if (checking_) return;
  // Cleared at each attempt and set again only on admission, so an earlier success cannot show
  // through.
  OK = false;
  QueryControl& control = *context_.state.Corvinde1;
  // The area is a name in "open database" and "close database", never a
  // literal: anything but a plain name is refused before it reaches one.
  if (!is_plain_database_name(txtArea.text())) {
    txtPassword.set_focus();
    txtPassword.select_all();
    return;
  }
  // Has to come before the lines below, because it needs the name of the old database, which
  // control.Database still holds here.
  if (relogin() && control.connected()) submit("close database " + control.Database + ";");
  control.User = txtUserName.text();
  control.Passwd = txtPassword.text();
  control.Database = txtArea.text();
  // Retyping the current password is no change.
  if (NPassWord.text() == txtPassword.text()) {
    NPassWord.set_text("");
    CPassWord.set_text("");
  }
  if (NPassWord.text().size() > kPasswordMax) return records::tell(app(), kTooLong);
  // An empty new password means that no change is wanted, so the confirmation is compared only
  // when one was typed.
  if (!NPassWord.text().empty() && NPassWord.text() != CPassWord.text()) return records::tell(app(), kRetype);
  forms::Settings& settings = *app().services().settings;
  // Saved before the login is tried, so a refused area and user are offered again as well.
  settings.save(app().title(), kSettingsSection, "Area", txtArea.text());
  settings.save(app().title(), kSettingsSection, "Utente", txtUserName.text());
  // The old session ends only here, once the typed values have passed their checks; log_in then
  // connects with the new user, password and area.
  if (relogin() && control.connected()) control.Disconnessione();
  // An admitted login hides the window instead of unloading it, which keeps OK readable. After a
  // plain refusal the password is selected for retyping; after Outcome::told the message has
  // already been shown and nothing more is done.
  switch (log_in()) {
    case Outcome::admitted:
      OK = true;
      hide();
      break;
    case Outcome::refused:
      txtPassword.set_focus();
      txtPassword.select_all();
      break;
    case Outcome::told:
      break;
  }
}

// Connects to the typed area, checks a new password against that area's rules, looks the operator
// up in utenti and asks admission. The shared state is written only after that.
LoginWindow::Outcome LoginWindow::log_in() {
  QueryControl& control = *context_.state.Corvinde1;
  if (control.Connessione() != 0) {
    close_own_session();
    return Outcome::refused;
  }
  // Read before utenti is opened, while the session still stands in the area whose company row
  // holds the rules.
  const PasswordRules rules = read_password_rules();
  const std::string new_password = NPassWord.text();
  if (!new_password.empty() && !meets_rules(rules, new_password)) {
    return refuse(kRulesBroken);
  }
  submit("open database utenti;");
  // The user name stands between double quotes here, so it is prepared for that quote character.
  control.TestoDal = "select Progamma,Area,Email,CodOp,pwultvar from utenti where user==\"" +
                     controls::text_inside_literal(control.User, '"') + "\" for extract;";
  // Exactly one row is accepted; no row or several are refused in the same way as a failed
  // statement.
  if (control.Send() != 0 || control.ExecR() != 1) {
    close_own_session();
    return Outcome::refused;
  }
  const UserRow row{column_text(control.Dati(1, 1)), column_text(control.Dati(1, 2)), column_text(control.Dati(1, 3)),
                    static_cast<std::int16_t>(column_number(control.Dati(1, 4))), control.Dati(1, 5)};
  // Past this line the operator is admitted. A refusal leaves the e-mail, the operator code and
  // the current area in the state as they were.
  if (const Outcome outcome = admission(rules, row); outcome != Outcome::admitted) return outcome;
  context_.state.UserEmail = row.email;
  // A typed address wins over the one in the row for this session; a blank field is filled from
  // the row. The row itself is not changed.
  if (trimmed(TxtEmail.text()).empty()) {
    TxtEmail.set_text(row.email);
  } else {
    context_.state.UserEmail = TxtEmail.text();
  }
  // change_password comes back with utenti open again, so the close below fits whether or not a
  // password was changed.
  if (!new_password.empty()) change_password(row.areas);
  context_.state.OperatorCode = row.operator_code;
  submit(std::string("close database ") + kUsersDatabase + ";");
  context_.state.CurrentArea = txtArea.text();
  return Outcome::admitted;
}

// A typed new password skips the expiry test, since it is about to replace the old one. Expiry is
// tested before the program and the area and has a message of its own; the other two refusals show
// none.
LoginWindow::Outcome LoginWindow::admission(const PasswordRules& rules, const UserRow& row) {
  if (NPassWord.text().empty() && password_expired(rules, days_since(row.last_change, app().clock().local_now())))
    return refuse(kExpired);
  if (row.program != kProgramName || !area_list_holds(row.areas, txtArea.text())) {
    close_own_session();
    return Outcome::refused;
  }
  return Outcome::admitted;
}

// The rules start at 0, which means no rule, and are filled only when exactly one row comes back.
PasswordRules LoginWindow::read_password_rules() {
  QueryControl& control = *context_.state.Corvinde1;
  PasswordRules rules;
  control.TestoDal = kRulesQuery;
  if (control.Send() == 0 && control.ExecR() == 1) {
    rules.valid_days = static_cast<std::int16_t>(column_number(control.Dati(1, 1)));
    rules.min_length = static_cast<std::int16_t>(column_number(control.Dati(1, 2)));
    rules.min_digits = static_cast<std::int16_t>(column_number(control.Dati(1, 3)));
  }
  return rules;
}

// The same password in the user database and in every area of the user's
// list; each statement is checked, and the databases where it did not take
// are named, so that no area keeps the old password unnoticed.
void LoginWindow::change_password(const std::string& area_list) {
  QueryControl& control = *context_.state.Corvinde1;
  const std::string new_password = NPassWord.text();
  const std::string user = controls::quoted_text_literal(txtUserName.text());
  // Built once and run unchanged in utenti and in each area.
  const std::string alter = "alter user " + user + " password " + controls::quoted_text_literal(new_password) + ";";
  const std::tm now = app().clock().local_now();
  const std::string today = controls::date_to_dal(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
  std::vector<std::string> failed;
  // The password first: a server that holds it expired takes no other change
  // from this session until it is renewed.
  const bool altered = records::run_checked(control, alter);
  // When the password was not altered the || skips the update, so the date of change is not moved,
  // and the user database is listed once however many of the two statements failed.
  if (!altered ||
      !records::run_checked(control, "update utenti set pwultvar='" + today + "' where user=" + user + ";"))
    failed.push_back(kUsersDatabase);
  // Both databases are closed before the loop, which opens and closes the areas one at a time. The
  // typed area is in the list too and gets its turn there.
  submit("close database " + txtArea.text() + ";");
  submit(std::string("close database ") + kUsersDatabase + ";");
  for (const std::string& area : split_area_list(area_list)) {
    // A list such as "A--B" yields an empty name, which is no area and is not reported as failed.
    if (area.empty()) continue;
    // The name goes into the statement without quotes, so one that is not plain is never sent.
    // Such an area, or one that does not open, is recorded and the loop moves on to the next.
    if (!is_plain_database_name(area) || !records::run_checked(control, "open database " + area + ";")) {
      failed.push_back(area);
      continue;
    }
    if (!records::run_checked(control, alter)) failed.push_back(area);
    // Sent also when the password was not altered, so that the next area does not open on top of
    // this one.
    submit("close database " + area + ";");
  }
  control.Disconnessione();
  control.Passwd = new_password;
  control.Connessione();
  // log_in closes utenti right after this method, so it is opened again in the new session.
  submit(std::string("open database ") + kUsersDatabase + ";");
  // When areas A and C did not take the change, the message ends with "A, C".
  if (!failed.empty()) records::tell(app(), kNotChanged + joined(failed));
}

// Ends the whole program, in a relogin as well as at the start.
void LoginWindow::cmdCancel_Click() {
  close_own_session();
  app().end();
}

// Closing the window by hand counts as Cancel. An unload for another reason passes without ending
// the program.
void LoginWindow::on_query_unload(bool& /*cancel*/, forms::UnloadReason reason) {
  if (reason == forms::UnloadReason::user) cmdCancel_Click();
}

}  // namespace tavrel::shell
