// Main and the main window on the real engine, headless, with a fresh
// demonstration site served in-process: the start-up to a shown main
// window with the company record and logo read from the demo's company
// row, the change of work area, and the toolbar as a master-data form
// opens and closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/records/data_form.h"
#include "app/records/module_state.h"
#include "app/records/open_form.h"
#include "app/testing/demo_site.h"
#include "app/shell/main_window.h"
#include "app/shell/tests/shell_test_context.h"
#include "app/shell/startup.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/text_box.h"

namespace tavrel::shell {
namespace {

namespace forms = brenvox::forms;
using records::testing::DemoSite;

// Binary mode brings bytes such as zero and 0xFF back unchanged, which the logo comparison needs.
// A file that cannot be opened reads as an empty string.
std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Strips trailing blanks only. For a text of nothing but blanks find_last_not_of gives npos, and
// npos + 1 wraps to 0, so the whole text is erased.
std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class ShellTest : public ::testing::Test {
 protected:
  // The login handler has to be in place before a test calls Main, because the login window is
  // answered while Main runs.
  void SetUp() override {
    driver.attach(app);
    // The handler reads area at the moment the login opens, not now, so a test can change the
    // field between two logins and the second one uses the new work area.
    driver.on_modal("frmLogin", [this](forms::Form& login) {
      ++logins;
      login.get<forms::TextBox>("txtUserName").set_text(DemoSite::kOperator);
      login.get<forms::TextBox>("txtPassword").set_text(DemoSite::kPassword);
      login.get<forms::TextBox>("txtArea").set_text(area);
      driver.click(login.get<forms::CommandButton>("cmdOK"));
    });
    DemoSite::log_in(checker);
    // This second session is the test's own. It prepares rows before the program starts, apart
    // from the session that the main window opens for itself.
    ASSERT_EQ(checker.Connessione(), 0);
    // The operator's password is current under the demo company's rules.
    run("close database AREA1;\nopen database Utenti;\nupdate utenti set pwultvar='01122026' where user == 'mario';\n"
        "close database Utenti;\nopen database AREA1;");
  }
  void TearDown() override {
    // The forms go before the module state they point at.
    if (MainWindow* window = shell.main_window(); window && window->loaded()) app.unload(*window);
    app.run_until_idle();
    checker.Disconnessione();
    EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown";
  }

  // Runs a statement of the test's own session at once.
  void run(const std::string& statement) {
    checker.TestoDal = statement;
    // A fatal assertion leaves only this helper. The calling test goes on with the failure
    // recorded, so a failed Send skips the execution below but not the rest of the test.
    ASSERT_EQ(checker.Send(), 0);
    ASSERT_EQ(checker.ExecStatement(), 0) << statement;
  }
  int loaded_main_windows() const {
    int count = 0;
    // The condition is a bool and adds 0 or 1. A window that still exists but is no longer loaded
    // is not counted.
    for (const auto& form : app.forms()) count += form->name() == "frmMain" && form->loaded();
    return count;
  }

  DemoSite site{DemoSite::demo_data(), {"AREA1", "AREA2"}};  // first: the process works in its folder
  records::ModuleState state;
  // The clock stands at 16 December 2026. The password date that SetUp writes, 01122026, reads day
  // first and so lies fifteen days earlier.
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  brenvox::corvinde::EngineClientApi api;
  brenvox::corvinde::QueryResults checker_results;
  brenvox::corvinde::QueryControl checker{app, api, checker_results};
  // The context is built from app, state and site, and the shell from the context, so they are
  // declared in this order and destroyed in the reverse one.
  ShellContext context = testing::test_context(app, state, testing::demo_program_site(site));
  Shell shell{context, api};
  int logins = 0;
  std::string area = DemoSite::kArea;  // the work area the login is given
};

TEST_F(ShellTest, StartLogsInThenShowsTheMainWindowWithTheCompanyRecordAndLogo) {
  // The length is given because the ninth byte is zero and would end a plain C string there: 4
  // marker bytes, 4 of JFIF, the zero, 0x01 and the 5 characters of " logo" make 15.
  const std::string logo("\xFF\xD8\xFF\xE0JFIF\0\x01 logo", 15);
  // The relative name falls in the site's folder, where the process works. The temporary stream
  // closes at the end of the statement, so the file is complete before $map reads it.
  std::ofstream("logo.bin", std::ios::binary) << logo;
  run("update ana__azi set logo = $map('logo.bin');");
  run("update ana__azi set azdpz = '15012026';");

  shell.Main();
  app.run_until_idle();
  MainWindow* window = shell.main_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(window->visible());
  EXPECT_EQ(app.main_window(), window);
  // The splash stays over the shown main window until it could be read.
  ASSERT_NE(app.find_form("frmSplash"), nullptr);
  EXPECT_TRUE(app.find_form("frmSplash")->visible());
  // The splash must still stand after 1000 and be gone after 500 more, which places its end
  // between 1000 and 1500 on the driver's clock.
  driver.advance(1000);
  EXPECT_NE(app.find_form("frmSplash"), nullptr);
  driver.advance(500);
  EXPECT_EQ(app.find_form("frmSplash"), nullptr) << "the splash goes once the main window shows and it was read";
  EXPECT_EQ(state.MainWindow, window);
  // Addresses are compared, since the state must lead to this window's own controls and not to
  // others like them.
  EXPECT_EQ(state.Corvinde1, &window->Corvinde1);
  EXPECT_EQ(state.CapacityList, &window->List1);
  EXPECT_EQ(window->Corvinde1.Host, DemoSite::kHost);
  EXPECT_FALSE(state.ReloginFlag);

  const records::CompanyFields& company = state.CompanyRecord;
  EXPECT_EQ(company.AziCd, 1);
  // Text columns are compared without trailing blanks, so that padding to the column's width does
  // not matter.
  EXPECT_EQ(trimmed(company.AziRs), "ACQUEDOTTO VALLE SERENA S.P.A.");
  EXPECT_EQ(trimmed(company.azict), "PROVAGLIO D'ISEO");
  EXPECT_EQ(company.azper, 6);
  EXPECT_DOUBLE_EQ(company.azbol, 2.58);
  EXPECT_EQ(brenvox::controls::display_text(company.azdpz), "15/01/2026");
  EXPECT_EQ(trimmed(company.azis1), "") << "a column left empty";
  EXPECT_EQ(trimmed(company.alfa02), "P");
  EXPECT_EQ(trimmed(company.alfa04), "I");
  EXPECT_EQ(trimmed(company.FlagA01), "S");
  EXPECT_EQ(company.cod06, 4);
  EXPECT_EQ(window->sbStatusBar.panel(1), "mario  AREA1");
  EXPECT_EQ(state.RecordMode, records::record_mode::kLoaded);
  EXPECT_EQ(state.ResultRows.capacity(), 50);

  // The logo statements run when the session next executes.
  window->Corvinde1.TestoDal = "print 1;";
  window->Corvinde1.Send();
  window->Corvinde1.Exec();
  // Equal bytes here show that the logo, its zero byte included, came unchanged from logo.bin
  // through the database column into the Report folder.
  EXPECT_EQ(file_bytes(std::filesystem::path(context.site.data_folder) / "Report" / "logo.jpg"), logo);
}

TEST_F(ShellTest, ChangeOfWorkAreaLogsInAgainInTheSameMainWindowAndReadsTheNewCompany) {
  // The checker moves to AREA2 and renames the company there only, so the name read later tells
  // which work area it came from.
  run("close database AREA1;");
  run("open database AREA2;");
  run("update ana__azi set AziRs = 'ACQUE DEL LAGO S.R.L.';");
  shell.Main();
  app.run_until_idle();
  MainWindow* window = shell.main_window();
  ASSERT_NE(window, nullptr);
  // A sort string that is not empty marks the customer form as opened. The company name is then
  // cleared so that any rereading would show.
  state.CustomerSortString = "ana__ute.utragso";  // the customer form was opened
  state.CompanyRecord.AziRs.clear();
  app.show(*window);
  app.run_until_idle();
  EXPECT_EQ(state.CompanyRecord.AziRs, "") << "no rereading once the customer form was opened";

  area = "AREA2";
  // The flag and the new area are both set before Main runs again. The login handler picks up the
  // area, and the flag must be down again when the start is over.
  state.ReloginFlag = true;
  context.run_main();
  app.run_until_idle();
  EXPECT_EQ(logins, 2);
  // The same address and a count of one together show that the second login reuses the window and
  // loads no other beside it.
  EXPECT_EQ(shell.main_window(), window);
  EXPECT_EQ(loaded_main_windows(), 1);
  EXPECT_TRUE(window->visible());
  // The new start has to empty the sort string. While it is set an activation skips the company,
  // and the name of AREA2 would not be read below.
  EXPECT_TRUE(state.CustomerSortString.empty());
  EXPECT_FALSE(state.ReloginFlag);
  driver.advance(1500);
  EXPECT_EQ(app.find_form("frmSplash"), nullptr);
  EXPECT_EQ(state.CurrentArea, "AREA2");
  EXPECT_EQ(window->sbStatusBar.panel(1), "mario  AREA2");
  EXPECT_EQ(trimmed(state.CompanyRecord.AziRs), "ACQUE DEL LAGO S.R.L.");
}

TEST_F(ShellTest, ToolbarFollowsAMasterDataFormThatOpensAndCloses) {
  shell.Main();
  app.run_until_idle();
  MainWindow* window = shell.main_window();
  ASSERT_NE(window, nullptr);
  // The button is looked up at each call, so the same lambda gives the state before and after the
  // form closes.
  auto enabled = [window](int item) { return window->tbToolBar.button(item).enabled; };
  using namespace tavrel::master_data::toolbar_item;

  auto streets = state.data_form_makers.at("Strade")(app, state);
  records::OpenForm(*streets, true, "");
  app.run_until_idle();
  for (int item : {kNew, kSalva, kCut, kRicerca}) EXPECT_TRUE(enabled(item)) << item;
  // Scelta goes the opposite way to the record commands: it is off while the form is open and on
  // again once the form has closed.
  EXPECT_FALSE(enabled(kScelta));
  EXPECT_FALSE(enabled(kDuplica));

  app.unload(*streets);
  app.run_until_idle();
  for (int item : {kNew, kSalva, kCut, kRicerca, kDuplica}) EXPECT_FALSE(enabled(item)) << item;
  EXPECT_TRUE(enabled(kScelta));
}

}  // namespace
}  // namespace tavrel::shell
