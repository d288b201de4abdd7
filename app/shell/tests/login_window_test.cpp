// The login window on the real engine: the operator admitted with its data
// in the module state, the refusals (engine, rules, expiry, rights), the
// password change in every area, the version check that hands over to the
// launcher, Cancel, and the change of work area.
#include <gtest/gtest.h>

#include "app/admin/site_setup.h"
#include "app/shell/tests/login_fixture.h"
#include "dataserver/accounts/password_rules.h"
#include "dataserver/store/site/site.h"
#include "platform/forms/keys.h"

namespace tavrel::shell::testing {
namespace {

// The texts are single-byte, with \xE8 as the accented e. A hex escape takes in every hex digit
// that follows, so the space after it is what ends it here.
constexpr const char* kExpired = "La password \xE8 scaduta";
constexpr const char* kTooLong = "Lunghezza superiore a 8 caratteri non consentita";
constexpr const char* kRetype = "Ridigitare la nuova password";
constexpr const char* kRulesBroken = "La nuova password non rispetta i requisiti richiesti";

// Gives the operator two work areas, for the cases where a password change or a change of area
// must reach beyond the first one.
class TwoAreaLoginTest : public LoginTest {
 protected:
  TwoAreaLoginTest() : LoginTest({"AREA1", "AREA2"}) {}
};

// After a refusal the whole password is selected, so that the next typing replaces it. The length
// is compared with the current text, which means the refused password is still in the field.
void expect_password_selected(LoginWindow& login) {
  forms::TextBox& password = login.get<forms::TextBox>("txtPassword");
  EXPECT_EQ(login.focused(), &password);
  EXPECT_EQ(password.sel_start(), 0);
  EXPECT_EQ(password.sel_length(), static_cast<int>(password.text().size()));
}

// A differing minor number is an update of level "1", whichever way it differs, and that is enough
// to make the version check act.
ProgramVersion other_minor() {
  ProgramVersion v = program_version();
  ++v.minor;
  return v;
}

TEST_F(LoginTest, AdmitsTheOperatorWithItsDataAndRemembersAreaAndUser) {
  // The row gets an address because the e-mail field is left empty at login: the window then takes
  // the address from the row, shows it and puts it in the module state.
  as_admin("open database Utenti;\nupdate utenti set Email='mario@acqua.it';\nclose database Utenti;");
  auto login = show_login([&](LoginWindow& w) {
    EXPECT_FALSE(w.get<forms::PictureBox>("Picture3").visible()) << "the checks are done";
    EXPECT_EQ(w.focused(), &field(w, "txtPassword"));
    log_in(w, Typed{});
  });
  EXPECT_TRUE(login->OK);
  EXPECT_FALSE(login->visible());
  EXPECT_TRUE(driver.starter.started.empty()) << "the site's version is the program's";
  EXPECT_EQ(state.CurrentArea, "AREA1");
  EXPECT_EQ(state.OperatorCode, 1);
  EXPECT_EQ(state.UserEmail, "mario@acqua.it");
  EXPECT_EQ(field(*login, "TxtEmail").text(), "mario@acqua.it");

  // The session works in the work area as the operator.
  ASSERT_TRUE(control.connected());
  EXPECT_EQ(control.User, "mario");
  // Being connected does not prove that a database is open. A query on the company table shows
  // that the session really stands in the work area.
  control.TestoDal = "select AziCd from ana__azi for extract;";
  ASSERT_EQ(control.Send(), 0);
  EXPECT_EQ(control.ExecR(), 1);

  // The next login window offers the same area and user.
  auto next = app.create<LoginWindow>(context);
  // This window is only loaded, not shown, since the remembered values must be in the fields
  // before anyone acts on them.
  app.load(*next);
  EXPECT_EQ(field(*next, "txtArea").text(), "AREA1");
  EXPECT_EQ(field(*next, "txtUserName").text(), "mario");
  for (const char* secret : {"txtPassword", "NPassWord", "CPassWord"})
    EXPECT_EQ(field(*next, secret).password_char(), '*') << secret;
}

// Here log_in is not used, because it clicks cmdOK. Return must reach the OK button from the
// keyboard, and the typed address goes into the module state.
TEST_F(LoginTest, ATypedEmailAddressIsTheOneKeptAndEnterPressesOk) {
  auto login = show_login([&](LoginWindow& w) {
    Typed typed;
    typed.email = "altro@acqua.it";
    for (auto [name, text] : {std::pair{"txtPassword", typed.password}, std::pair{"TxtEmail", typed.email}}) {
      field(w, name).set_text("");
      driver.type_into(field(w, name), text);
    }
    field(w, "txtUserName").set_text(typed.user);
    field(w, "txtArea").set_text(typed.area);
    driver.press(forms::vk::kReturn);
  });
  EXPECT_TRUE(login->OK);
  EXPECT_EQ(state.UserEmail, "altro@acqua.it");
}

TEST_F(LoginTest, AWrongPasswordShowsTheEnginesRefusalAndSelectsThePassword) {
  show_login([&](LoginWindow& w) {
    // A box has to be expected before the click that shows it; TearDown fails the test if an
    // expected one never came.
    expect_box("Dati autenticazione errati");
    Typed typed;
    typed.password = "sbagli";
    log_in(w, typed);
    EXPECT_FALSE(w.OK);
    EXPECT_TRUE(w.visible());
    // The window stays open after a refusal but keeps no session, so the next attempt starts from
    // a fresh connection.
    EXPECT_FALSE(control.connected());
    expect_password_selected(w);
    cancel(w);
  });
  EXPECT_TRUE(app.ended());
}

TEST_F(LoginTest, AnExpiredPasswordIsRefusedUntilANewOneIsTyped) {
  // A null day of change counts as never changed, which is past the 180 days of the company row.
  as_admin("open database Utenti;\nupdate utenti set pwultvar=null;\nclose database Utenti;");
  auto login = show_login([&](LoginWindow& w) {
    expect_box(kExpired);
    log_in(w, Typed{});
    EXPECT_FALSE(w.OK);
    EXPECT_FALSE(control.connected()) << "the refused attempt's session is closed";

    expect_box(kExpired);
    Typed same;
    same.new_password = same.retyped = same.password;  // retyping the current one is no change
    log_in(w, same);
    EXPECT_FALSE(w.OK);

    // "nuova12" has 7 characters and 2 digits, within the limit of 8 and above the 6 characters
    // and 1 digit the company asks for.
    Typed renewed;
    renewed.new_password = renewed.retyped = "nuova12";
    log_in(w, renewed);
  });
  EXPECT_TRUE(login->OK);
  // The login writes the day of the fixed clock as the new day of change, so the password is no
  // longer expired.
  EXPECT_EQ(admin_values("open database Utenti;\nselect pwultvar from utenti where user=='mario';\nprintall;"),
            std::vector<std::string>{"16122026"});
  EXPECT_TRUE(as_user("mario", "nuova12", "open database AREA1;"));
}

TEST_F(LoginTest, ANewPasswordThatBreaksTheRulesChangesNothing) {
  struct Case {
    const char* new_password;
    const char* retyped;
    const char* message;
  };
  // Each case breaks one rule only. "nuova12" and "nuova13" would both be accepted alone, so the
  // second case can fail only on the retyping.
  const Case cases[] = {
      {"abcdefg12", "abcdefg12", kTooLong},  // 9 characters
      {"nuova12", "nuova13", kRetype},
      {"nuovaxx", "nuovaxx", kRulesBroken},  // no digit
      {"ab1", "ab1", kRulesBroken},          // under 6 characters
  };
  // One window goes through all four cases. log_in empties each field before typing, so nothing is
  // left over from the case before.
  show_login([&](LoginWindow& w) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.new_password);
      expect_box(c.message);
      Typed typed;
      typed.new_password = c.new_password;
      typed.retyped = c.retyped;
      log_in(w, typed);
      EXPECT_FALSE(w.OK);
      EXPECT_FALSE(control.connected());
    }
    cancel(w);
  });
  // The old password still opens the area and the day is still the one the fixture set, so neither
  // the engine's user nor the row in "utenti" was touched.
  EXPECT_TRUE(as_user("mario", "mario1", "open database AREA1;"));
  EXPECT_EQ(admin_values("open database Utenti;\nselect pwultvar from utenti where user=='mario';\nprintall;"),
            std::vector<std::string>{"01122026"});
}

// The company's rules are the server's too, so a hand-made client meets
// them: a weak password is refused, and past the validity a session may
// read and renew its password, nothing else, until it does.
TEST_F(LoginTest, TheServerHoldsThePasswordRulesForEveryClient) {
  std::string error;
  // This goes through a plain client session, without the login window, so the refusal with error
  // -12100 can come only from the server.
  EXPECT_FALSE(as_user("mario", "mario1", "open database AREA1;\nalter user 'mario' password 'nuovaxx';", &error));
  EXPECT_NE(error.find("error -12100"), std::string::npos) << error;

  // The server last saw mario's password set 181 days ago.
  const auto site = dataserver::store::open_site(data_folder(), &error);
  const auto catalog = site ? site->open_catalog(&error) : nullptr;
  ASSERT_TRUE(catalog) << error;
  // 181 days is one more than the company's 180. Only the server's own record is moved back: the
  // row in "utenti" still says 01122026, 15 days before the fixed clock, so the login window does
  // not find the password expired by itself.
  ASSERT_TRUE(catalog->note_password_set("mario", dataserver::password_day_today() - 181, &error)) << error;
  const std::string change = "open database AREA1;\nupdate ana__azi set azitf='030 1';";
  EXPECT_TRUE(as_user("mario", "mario1", "open database AREA1;\nselect azicd from ana__azi;\nprintall;", &error))
      << error;
  // The same session rights that allowed the select above refuse the update with error -552. The
  // statement is kept in one string so that the check after the renewal runs exactly what was
  // refused here.
  EXPECT_FALSE(as_user("mario", "mario1", change, &error));
  EXPECT_NE(error.find("error -552"), std::string::npos) << error;
  // The program's login renews it, and the new session changes data again.
  auto login = show_login([&](LoginWindow& w) {
    Typed typed;
    typed.new_password = typed.retyped = "nuova12";
    log_in(w, typed);
  });
  ASSERT_TRUE(login->OK);
  EXPECT_TRUE(as_user("mario", "nuova12", change, &error)) << error;
}

// The nine-character password is refused on the typed text alone. The empty settings show that the
// attempt stopped before area and user were stored, which happens for a login that goes on to
// connect.
TEST_F(LoginTest, TheFirstChecksComeBeforeAnyConnection) {
  show_login([&](LoginWindow& w) {
    expect_box(kTooLong);
    Typed typed;
    typed.new_password = typed.retyped = "abcdefg12";
    log_in(w, typed);
    cancel(w);
  });
  EXPECT_TRUE(driver.settings.values.empty()) << "area and user are saved only for a login tried";
}

// The password belongs to the user in each database, so the change has to be made in every area of
// the row's list and in the user database. One left out would still ask for the old password.
TEST_F(TwoAreaLoginTest, ANewPasswordOpensEveryAreaOfTheOperator) {
  auto login = show_login([&](LoginWindow& w) {
    Typed typed;
    typed.new_password = typed.retyped = "nuova12";
    log_in(w, typed);
  });
  ASSERT_TRUE(login->OK);
  // The control has to carry the new password from here on, or its next connection would use the
  // old one.
  EXPECT_EQ(control.Passwd, "nuova12");
  for (const char* area : {"AREA1", "AREA2", "Utenti"}) {
    std::string error;
    EXPECT_TRUE(as_user("mario", "nuova12", std::string("open database ") + area + ";", &error)) << area << error;
  }
  EXPECT_FALSE(as_user("mario", "mario1", "open database AREA1;"));
  // The session goes on in the typed area.
  control.TestoDal = "select AziCd from ana__azi for extract;";
  ASSERT_EQ(control.Send(), 0);
  EXPECT_EQ(control.ExecR(), 1);
}

TEST_F(LoginTest, AnAreaWhereTheNewPasswordDidNotTakeIsNamed) {
  // The list now names a database that does not exist, so the change works in AREA1 and fails in
  // NOAREA.
  as_admin("open database Utenti;\nupdate utenti set Area='AREA1-NOAREA';\nclose database Utenti;");
  auto login = show_login([&](LoginWindow& w) {
    // Two boxes come in this order: the engine's own error when NOAREA cannot be opened, then the
    // summary naming the areas left without the new password. The login still succeeds, because
    // the typed area took the change.
    expect_box("-1\"API\"@server, line 1: Unknown database");
    expect_box("La nuova password non \xE8 stata registrata in: NOAREA");
    Typed typed;
    typed.new_password = typed.retyped = "nuova12";
    log_in(w, typed);
  });
  EXPECT_TRUE(login->OK);
  EXPECT_TRUE(as_user("mario", "nuova12", "open database AREA1;"));
}

TEST_F(LoginTest, TheRowMustNameThisProgramAndTheAreaAsAWholeName) {
  struct Case {
    const char* program;
    const char* areas;
    bool admitted;
  };
  // The first two rows hold the typed AREA1 only as part of a longer name or not in full, the
  // third has the right area under another program, and the last has it as a whole name with a
  // trailing dash.
  const Case cases[] = {
      {"Tavrel", "AREA10-XAREA1", false},
      {"Tavrel", "AREA", false},
      {"Altro", "AREA1", false},
      {"Tavrel", "XAREA1-AREA1-", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.areas);
    as_admin(std::string("open database Utenti;\nupdate utenti set Progamma='") + c.program + "', Area='" + c.areas +
             "';\nclose database Utenti;");
    auto login = show_login([&](LoginWindow& w) {
      log_in(w, Typed{});
      // An admitted login has already closed the window, so the checks of a refusal apply only to
      // the other cases.
      if (w.OK) return;
      EXPECT_FALSE(control.connected());
      expect_password_selected(w);
      // Hiding the window ends its modal showing without Cancel, which would end the program and
      // leave the remaining cases without one.
      w.hide();
    });
    EXPECT_EQ(login->OK, c.admitted);
    EXPECT_FALSE(app.ended());
    // Each case starts from a newly created window, so the last one is unloaded first.
    app.unload(*login);
  }
}

TEST_F(TwoAreaLoginTest, AnOperatorIsADatabaseUserOnlyInItsOwnAreas) {
  admin::NewOperator luigi;
  luigi.name = "luigi";
  luigi.password = "luigi1";
  luigi.areas = {"AREA1"};
  std::string error;
  // The operator is created as a user of AREA1 alone, while the site has both areas.
  ASSERT_TRUE(admin::add_operator(data_folder(), luigi, &error)) << error;

  // A client of its own making does not take it into another area.
  EXPECT_TRUE(as_user("luigi", "luigi1", "open database AREA1;\nselect AziCd from ana__azi;"));
  EXPECT_FALSE(as_user("luigi", "luigi1", "open database AREA2;\nselect AziCd from ana__azi;", &error));
  // In "utenti" it may change only the day of the password change.
  EXPECT_FALSE(
      as_user("luigi", "luigi1", "open database Utenti;\nupdate utenti set Area='AREA1-AREA2' where user=='luigi';"));
  EXPECT_FALSE(as_user("luigi", "luigi1", "open database Utenti;\nupdate utenti set CodOp=1 where user=='luigi';"));
  // This one column has to stay open to the operator, because a password change at login writes
  // the new day there.
  EXPECT_TRUE(
      as_user("luigi", "luigi1", "open database Utenti;\nupdate utenti set pwultvar='16122026' where user=='luigi';"));
  // Reading the list back as the administrator confirms that the refused update left it as it was.
  EXPECT_EQ(admin_values("open database Utenti;\nselect Area from utenti where user=='luigi';\nprintall;"),
            std::vector<std::string>{"AREA1"});

  // Nor does the login window.
  show_login([&](LoginWindow& w) {
    // The text is the same as for a wrong password, although the password is right: luigi is no
    // user of AREA2.
    expect_box("Dati autenticazione errati");
    Typed typed;
    typed.user = "luigi";
    typed.password = "luigi1";
    typed.area = "AREA2";
    log_in(w, typed);
    EXPECT_FALSE(w.OK);
    EXPECT_FALSE(control.connected());
    cancel(w);
  });
}

TEST_F(LoginTest, AnOutdatedProgramStartsTheLauncherAndEnds) {
  context.version = other_minor();
  // The actions are empty, so nothing is typed or pressed and the end of the program comes from
  // the version check alone.
  auto login = show_login([](LoginWindow&) {});
  EXPECT_TRUE(app.ended());
  EXPECT_FALSE(login->OK);
  ASSERT_EQ(driver.starter.started.size(), 1u);
  const forms::ProgramStart& start = driver.starter.started[0];
  // The launcher's argument is built from the update level, "1" for a differing minor number, then
  // "tavrel" and the installation folder.
  EXPECT_EQ(start.arguments, (std::vector<std::string>{"/opt/tavrel/gavrotti", "1tavrel/opt/tavrel"}));
  EXPECT_EQ(start.mode, forms::WindowMode::minimized);
  // The program does not wait for the launcher, since it ends itself straight after starting it.
  EXPECT_FALSE(start.wait);
}

TEST_F(LoginTest, StartedWithAnArgumentTheVersionIsNotAsked) {
  // The version differs just as in the test before, so an unasked version is the only reason why
  // no launcher starts and the login goes through.
  context.version = other_minor();
  context.arguments = {"1"};
  auto login = show_login([&](LoginWindow& w) { log_in(w, Typed{}); });
  EXPECT_TRUE(login->OK);
  EXPECT_TRUE(driver.starter.started.empty());
}

TEST_F(LoginTest, CancelEndsTheProgramQuietly) {
  // No box is expected here, and the connection is checked because the update check has used one
  // before Cancel is pressed.
  show_login([&](LoginWindow& w) { cancel(w); });
  EXPECT_TRUE(app.ended());
  EXPECT_FALSE(control.connected());
}

TEST_F(LoginTest, TheCloseBoxEndsTheProgram) {
  // Closing the window by its box must count as Cancel; otherwise the program would go on without
  // an operator.
  show_login([&](LoginWindow& w) { driver.close(w); });
  EXPECT_TRUE(app.ended());
}

TEST_F(TwoAreaLoginTest, AChangeOfWorkAreaSkipsTheChecksAndOpensTheNewArea) {
  ASSERT_TRUE(show_login([&](LoginWindow& w) { log_in(w, Typed{}); })->OK);
  // The flag marks the next login window as a change of area. Without it the differing version set
  // below would start the launcher and end the program, as for an outdated program.
  state.ReloginFlag = true;
  context.version = other_minor();
  auto again = show_login([&](LoginWindow& w) {
    Typed typed;
    typed.area = "AREA2";
    log_in(w, typed);
  });
  EXPECT_TRUE(again->OK);
  EXPECT_TRUE(driver.starter.started.empty());
  EXPECT_EQ(state.CurrentArea, "AREA2");
  // The query must run on the session the second login left, which shows that the control is
  // connected and working after the change.
  control.TestoDal = "select AziCd from ana__azi for extract;";
  ASSERT_EQ(control.Send(), 0);
  EXPECT_EQ(control.ExecR(), 1);
}

}  // namespace
}  // namespace tavrel::shell::testing
