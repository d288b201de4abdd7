// The program as a person meets it on a desktop: the real tavrel runs on a
// private X display over a fresh demonstration site made by tavrel-admin;
// the operator logs in with the keyboard, opens the streets form through
// the menu's accelerators, types a street, saves it with F5 and leaves the
// program; the row is then in the database. A picture of the main window
// with the form open goes to the build's artifacts. Without a site or a
// display the program says how to make or run with one and ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/shell/tests/tavrel_desktop_test.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::shell::desktop_test {
namespace {

using namespace std::chrono_literals;
using namespace desktop_testing;

TEST_F(TavrelDesktopTest, AnOperatorLogsInAndSavesAStreetWithTheKeyboard) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  make_site();
  pid_t tavrel = -1;
  const std::string main_window = start_and_log_in(tavrel);
  ASSERT_FALSE(main_window.empty());
  // Archivi, Strade.
  session.keys({"alt+a", "s"});
  session.serve(1s);
  session.type("13");
  session.keys({"Tab"});
  session.type("via delle rose");
  session.keys({"Tab"});
  session.type("017151");
  session.keys({"Tab"});
  session.serve(500ms);  // the municipality lookup fills the postal code
  session.type("s");
  session.keys({"Tab"});
  const QImage shot = session.screenshot(shots + "/tavrel-main-window-strade.png", main_window);
  EXPECT_TRUE(brenvox::testing::shows_something(shot)) << "the main window is blank or black";

  // Salva, and the engine's question answered by its default button.
  session.keys({"F5"});
  answer("Tavrel", {"Return"}, main_window);
  session.serve(1s);

  // Archivi, and its last item Esci ("e" also marks Periodi).
  session.xdotool({"windowfocus", "--sync", main_window});
  session.keys({"alt+a", "Up", "Return"});
  EXPECT_EQ(session.wait_for_exit(tavrel, 30s), 0) << read_file(tmp / "tavrel.log");

  EXPECT_EQ(
      query("open database AREA1;\nselect stdescr, st__cap, stfogna from ana__str where stcodic = 13;\nprintall;\n"),
      "VIA DELLE ROSE           \n25050\nS\n");
  // The main window's place is kept for the next start.
  const std::string settings = read_file(tmp / "config/tavrel/Tavrel.ini");
  EXPECT_NE(settings.find("MainWidth="), std::string::npos) << settings;
}

TEST_F(TavrelDesktopTest, WithoutASiteItSaysHowToMakeOne) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  std::filesystem::create_directories(tmp / "site");
  const pid_t tavrel = session.start({::brenvox::testing::beside_this_program(TAVREL_PROGRAM)}, environment(), tmp / "tavrel.log");
  ASSERT_GT(tavrel, 0);
  answer("Tavrel", {"Return"});
  EXPECT_EQ(session.wait_for_exit(tavrel, 30s), 1);
  const std::string said = read_file(tmp / "tavrel.log");
  EXPECT_NE(said.find("tavrel-admin init " + (tmp / "site")), std::string::npos) << said;
  EXPECT_NE(said.find("./run.sh"), std::string::npos) << said;
}

TEST_F(TavrelDesktopTest, WithoutADisplayItSaysHowToRunWithOne) {
  const int status =
      run_to_end({::brenvox::testing::beside_this_program(TAVREL_PROGRAM)}, environment(), {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, "",
                 tmp / "headless.log", 30s);
  EXPECT_EQ(status, 2);
  const std::string said = read_file(tmp / "headless.log");
  EXPECT_NE(said.find("no desktop"), std::string::npos) << said;
  EXPECT_NE(said.find("xvfb-run"), std::string::npos) << said;
}

}  // namespace
}  // namespace tavrel::shell::desktop_test
