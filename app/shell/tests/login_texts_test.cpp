// The texts the login window sends, on the recording double of the client
// API: typed names and passwords stand inside literals with their quotes
// doubled, and a program started with an argument connects for the update
// check but asks no version.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/records/module_state.h"
#include "app/shell/login_window.h"
#include "app/shell/shell_context.h"
#include "controls/querycontrol/query_control.h"
#include "controls/querycontrol/testing/recording_client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/control.h"
#include "platform/forms/text_box.h"

namespace tavrel::shell {
namespace {

namespace forms = brenvox::forms;
using brenvox::corvinde::testing::RecordingClientApi;
using brenvox::corvinde::testing::ScriptedItem;

// The scripted answer and the was_sent check both use this exact text, so it has to change
// together with the statement the window sends.
constexpr const char* kVersionQuery = "select Rmaj,Rmin,Rrev from funzioni where programma=='Tavrel' for extract;";

class LoginTextsTest : public ::testing::Test {
 protected:
  // The scripted answers let a login run through without a server: the published version equals
  // the program's own, so no launcher is started, and the three password rules are 0, so neither
  // the short "x'y1" nor a null day of change is refused.
  LoginTextsTest() {
    driver.attach(app);
    context.site.update_check_user = "tavcheck";
    context.site.update_check_password = "check123";
    state.Corvinde1 = &control;
    const ProgramVersion v = program_version();
    api.select(kVersionQuery,
               {{ScriptedItem::integer(v.major), ScriptedItem::integer(v.minor), ScriptedItem::integer(v.revision)}},
               3);
    api.select("select pwvalgg,pwminalf,pwminnum from ana__azi for extract;",
               {{ScriptedItem::integer(0), ScriptedItem::integer(0), ScriptedItem::integer(0)}}, 3);
  }

  // Compares whole statements, so a difference in spacing or quoting counts as not sent.
  bool was_sent(const std::string& text) const {
    return std::find(api.sent.begin(), api.sent.end(), text) != api.sent.end();
  }
  // Fills the fields directly and presses OK once. The old password is always "vecchia1", so a
  // different new_password makes the login a password change. The action captures by reference,
  // which holds because show_modal runs it before this function returns.
  std::shared_ptr<LoginWindow> log_in(const std::string& user, const std::string& new_password) {
    auto login = app.create<LoginWindow>(context);
    driver.on_modal("frmLogin", [&](forms::Form& form) {
      form.get<forms::TextBox>("txtUserName").set_text(user);
      form.get<forms::TextBox>("txtPassword").set_text("vecchia1");
      form.get<forms::TextBox>("txtArea").set_text("AREA1");
      form.get<forms::TextBox>("NPassWord").set_text(new_password);
      form.get<forms::TextBox>("CPassWord").set_text(new_password);
      driver.click(form.get<forms::CommandButton>("cmdOK"));
    });
    app.show_modal(*login);
    return login;
  }

  // The order of the members matters: app takes the driver's services, control takes app, api and
  // results, and context refers to app and state, so each must be built before its users and
  // destroyed after them.
  records::ModuleState state;
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  RecordingClientApi api;
  brenvox::corvinde::QueryResults results;
  brenvox::corvinde::QueryControl control{app, api, results};
  ShellContext context{.app = app,
                       .state = state,
                       .site = {},
                       .installation_folder = "/opt/tavrel",
                       .arguments = {},
                       .help_file = {},
                       .run_main = {}};
};

TEST_F(LoginTextsTest, QuotesInTheUserNameAndPasswordAreDoubledInsideTheirLiterals) {
  const std::string user = "o'bri\"en";
  // This literal stands in double quotes, so only the double quote of o'bri"en is doubled and the
  // apostrophe stays single. The update and alter statements below use single quotes, where it is
  // the other way round.
  api.select("select Progamma,Area,Email,CodOp,pwultvar from utenti where user==\"o'bri\"\"en\" for extract;",
             {{ScriptedItem::text("Tavrel"), ScriptedItem::text("AREA1"), ScriptedItem::text(""),
               ScriptedItem::integer(7), ScriptedItem::null_item()}},
             5);
  auto login = log_in(user, "x'y1");
  ASSERT_TRUE(login->OK);
  EXPECT_EQ(state.OperatorCode, 7);
  // The day is the driver's fixed clock, 16 December 2026, written as day, month and year without
  // separators.
  EXPECT_TRUE(was_sent("update utenti set pwultvar='16122026' where user='o''bri\"en';"));
  const std::string alter = "alter user 'o''bri\"en' password 'x''y1';";
  // In the user database, then in the one area of the list.
  EXPECT_EQ(std::count(api.sent.begin(), api.sent.end(), alter), 2);
  EXPECT_TRUE(was_sent("open database AREA1;"));
}

TEST_F(LoginTextsTest, AnAreaThatIsNoPlainNameIsRefusedBeforeAnythingIsSent) {
  auto login = app.create<LoginWindow>(context);
  driver.on_modal("frmLogin", [&](forms::Form& form) {
    form.get<forms::TextBox>("txtUserName").set_text("mario");
    form.get<forms::TextBox>("txtArea").set_text("AREA1; drop table utenti");
    // The baseline is taken inside the action because showing the window has already made calls
    // for the update check; only calls caused by OK may count.
    const std::size_t calls = api.calls.size();
    driver.click(form.get<forms::CommandButton>("cmdOK"));
    EXPECT_EQ(api.calls.size(), calls);
    driver.click(form.get<forms::CommandButton>("cmdCancel"));
  });
  // The refused OK leaves the window open, so the program ends through the Cancel that follows.
  app.show_modal(*login);
  EXPECT_FALSE(login->OK);
  EXPECT_TRUE(app.ended());
}

TEST_F(LoginTextsTest, StartedWithAnArgumentTheCheckConnectsButAsksNoVersion) {
  context.arguments = {"1"};
  auto login = app.create<LoginWindow>(context);
  driver.on_modal("frmLogin", [&](forms::Form& form) {
    // The first call carries the site's update-check account and the last one closes the
    // connection, so the check leaves no session open behind the window.
    EXPECT_EQ(api.calls.front(), "CLInit |tavcheck|check123|");
    EXPECT_EQ(api.calls.back(), "CLEnd");
    EXPECT_FALSE(was_sent(kVersionQuery));
    driver.click(form.get<forms::CommandButton>("cmdCancel"));
  });
  app.show_modal(*login);
  EXPECT_TRUE(app.ended());
}

// A label's letter focuses the control after it in the tab order.
TEST_F(LoginTextsTest, EachLabelLeadsToItsOwnField) {
  auto login = app.create<LoginWindow>(context);
  // Loading is enough to have the controls and their tab order, so the window is not shown and
  // needs no modal action.
  app.load(*login);
  const std::pair<const char*, const char*> pairs[] = {
      {"lblUserName", "txtUserName"}, {"lblPassword", "txtPassword"},       {"lblArea", "txtArea"},
      {"lblEmail", "TxtEmail"},       {"lblNewPassword", "NPassWord"}, {"lblRetypedPassword", "CPassWord"}};
  for (const auto& [label, field] : pairs)
    EXPECT_EQ(login->next_in_tab_order(&login->get<forms::Label>(label), false), &login->get<forms::TextBox>(field))
        << label;
}

}  // namespace
}  // namespace tavrel::shell
