// The login window on the real engine: a site made in-process (the
// demonstration master data, whose company row asks for passwords of 6
// characters with a digit, valid 180 days; operator mario in every work
// area), a headless program with the session's query control, and the
// shell's context with the site's update-check account. A test shows the
// login window modally with a person's actions on it; the site's
// administrator changes rows for the case, and plain client sessions check
// what an operator may do afterwards.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/admin/dal_session.h"
#include "app/admin/site_settings.h"
#include "app/records/module_state.h"
#include "app/testing/demo_site.h"
#include "app/shell/login_window.h"
#include "app/shell/shell_context.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/text_box.h"

namespace tavrel::shell::testing {

namespace forms = brenvox::forms;
using records::testing::DemoSite;

// Where the tests say the program is installed.
inline constexpr const char* kInstallationFolder = "/opt/tavrel";

// What a person types into the login window before OK.
struct Typed {
  std::string user = DemoSite::kOperator;
  std::string password = DemoSite::kPassword;
  std::string area = DemoSite::kArea;
  std::string email;
  std::string new_password, retyped;
};

class LoginTest : public ::testing::Test {
 protected:
  LoginTest() : LoginTest({DemoSite::kArea}) {}
  explicit LoginTest(const std::vector<std::string>& areas) : site_(admin::DemoData{0, false}, areas) {
    driver.attach(app);
    std::string error;
    auto settings = admin::read_site_settings(site_.data_folder(), &error);
    auto account = admin::read_admin_account(site_.data_folder(), &error);
    if (!settings || !account) throw std::runtime_error(error);
    admin_ = *account;
    context.site.update_check_user = settings->update_check_user;
    context.site.update_check_password = settings->update_check_password;
    control.Host = DemoSite::kHost;
    state.Corvinde1 = &control;
    // The day the fixed clock shows, 16/12/2026, is well inside the company
    // row's 180 days.
    as_admin("open database Utenti;\nupdate utenti set pwultvar='01122026';\nclose database Utenti;");
  }
  ~LoginTest() override {
    if (control.connected()) control.Disconnessione();
  }
  void TearDown() override { EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown"; }

  // Runs a program as the site's administrator; the test fails when it fails.
  void as_admin(const std::string& program) {
    admin::DalSession session;
    std::string error;
    ASSERT_TRUE(session.open(admin_.user, admin_.password, &error)) << error;
    ASSERT_TRUE(session.run(program, &error)) << error;
  }
  // Whether a plain client session of the user runs the program; *error
  // holds the engine's refusal.
  static bool as_user(const std::string& user, const std::string& password, const std::string& program,
                      std::string* error = nullptr) {
    std::string ignored;
    admin::DalSession session;
    return session.open(user, password, error ? error : &ignored) && session.run(program, error ? error : &ignored);
  }
  // The values a query prints, as the administrator sees them.
  std::vector<std::string> admin_values(const std::string& program) {
    admin::DalSession session;
    std::string error;
    std::vector<std::string> printed;
    if (!session.open(admin_.user, admin_.password, &error) || !session.run(program, &printed, &error))
      return {"(failed) " + error};
    return printed;
  }

  std::string data_folder() const { return site_.data_folder(); }

  // Shows the login window modally with the person's actions on it.
  std::shared_ptr<LoginWindow> show_login(std::function<void(LoginWindow&)> actions) {
    auto login = app.create<LoginWindow>(context);
    driver.on_modal("frmLogin", [actions](forms::Form& form) { actions(static_cast<LoginWindow&>(form)); });
    app.show_modal(*login);
    return login;
  }
  static forms::TextBox& field(LoginWindow& login, const char* name) { return login.get<forms::TextBox>(name); }
  // Fills the fields as typed and presses OK.
  void log_in(LoginWindow& login, const Typed& typed) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"txtUserName", &typed.user}, {"txtPassword", &typed.password},   {"txtArea", &typed.area},
        {"TxtEmail", &typed.email},   {"NPassWord", &typed.new_password}, {"CPassWord", &typed.retyped}};
    for (const auto& [name, text] : fields) {
      forms::TextBox& box = field(login, name);
      box.set_text("");
      driver.type_into(box, *text);
    }
    driver.click(login.get<forms::CommandButton>("cmdOK"));
  }
  void cancel(LoginWindow& login) { driver.click(login.get<forms::CommandButton>("cmdCancel")); }
  void expect_box(std::string text) {
    forms::ExpectedBox box;
    box.text = std::move(text);
    driver.boxes.expect(std::move(box));
  }

 private:
  DemoSite site_;
  admin::AdminAccount admin_;

 protected:
  records::ModuleState state;
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  brenvox::corvinde::EngineClientApi api;
  brenvox::corvinde::QueryResults results;
  brenvox::corvinde::QueryControl control{app, api, results};
  ShellContext context{.app = app,
                       .state = state,
                       .site = {},
                       .installation_folder = kInstallationFolder,
                       .arguments = {},
                       .help_file = {},
                       .run_main = {}};
};

}  // namespace tavrel::shell::testing
