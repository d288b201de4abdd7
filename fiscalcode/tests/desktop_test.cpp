// The program as a person meets it on a desktop: nerbal runs on a private
// X display, a code is composed from a pasted surname, archived and
// verified from a pasted code with the keyboard (the coolbar's image
// buttons take the pointer, as they have no keys), and pictures of its
// windows go to the build's artifacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "fiscalcode/tests/test_folder.h"
#include "tests/desktop/desktop_program_test.h"
#include "platform/os/tests/beside_this_program.h"

namespace brenvox::nerbal {
namespace {

using namespace std::chrono_literals;

constexpr const char* kVerdiCode = "VRDNNA60C45I138E";
// Within the coolbar, whatever the width its captions give its buttons.
constexpr int kCoolbarY = 25;
constexpr int kFirstButtonX = 20;
constexpr int kExitButtonX = 353;
// The middle of the generation form's code label, inside the main window.
constexpr int kCodeLabelX = 288;
constexpr int kCodeLabelY = 303;

class NerbalDesktopTest : public brenvox::testing::DesktopProgramTest {
 protected:
  NerbalDesktopTest() : DesktopProgramTest(::brenvox::testing::beside_this_program(NERBAL_ARTIFACT_DIR)) {}

  void SetUp() override {
    ASSERT_TRUE(session.ready()) << session.why_not();
    DesktopProgramTest::SetUp();
  }

  std::map<std::string, std::string> environment() {
    auto variables = desktop_environment();
    variables.insert({"BRENVOX_CLIPBOARD_FILE", tmp / "clip"});
    return variables;
  }

  // The main window, once its title names the maximised child shown in it.
  std::string wait_for_child(const std::string& caption) {
    return session.wait_for_window("^Codice fiscale - Versione .* - \\[" + caption + "\\]$", 20s);
  }

  // Answers the message box with that title by a key, as a person would.
  void answer_box(const std::string& title, const std::string& key) {
    const std::string box = session.wait_for_window("^" + title + "$", 20s);
    ASSERT_FALSE(box.empty()) << "no message box titled " << title;
    session.xdotool({"windowfocus", "--sync", box});
    session.keys({key});
  }

  // Clicks along the coolbar from x until the main window shows the child.
  bool open_from_coolbar(int& x, const std::string& caption) {
    for (; x < 400; x += 6) {
      session.click(window_x + x, window_y + kCoolbarY);
      if (!session.xdotool({"search", "--onlyvisible", "--name", "\\[" + caption + "\\]$"}).empty()) return true;
    }
    return false;
  }

  void keep_screenshot(const std::string& name) { keep_screenshot_of(main_window, name); }
  void keep_screenshot_of(const std::string& window, const std::string& name) {
    const QImage shot = session.screenshot(shots + "/" + name, window);
    EXPECT_TRUE(brenvox::testing::shows_something(shot)) << name << " is blank or black";
  }

  // Starts the program and composes VERDI ANNA's code with the keyboard:
  // the fields in tab order, then the focused button. The surname comes
  // from another program's copy, pasted with Ctrl+V through the field's
  // letters-only filter. The card window shows the code at the end.
  pid_t start_and_compose_verdi() {
    const pid_t nerbal = session.start({::brenvox::testing::beside_this_program(NERBAL_PROGRAM)}, environment(), tmp / "nerbal.log");
    main_window = wait_for_child("Genera Codice Fiscale");
    EXPECT_FALSE(main_window.empty()) << testing::read_file(tmp / "nerbal.log");
    if (main_window.empty()) return -1;
    const QRect place = session.window_geometry(main_window);
    EXPECT_FALSE(place.isEmpty());
    window_x = place.x();
    window_y = place.y();
    session.xdotool({"windowfocus", "--sync", main_window});
    session.set_clipboard("VERDI");
    session.keys({"ctrl+v"});
    session.keys({"Tab"});
    session.type("ANNA");
    session.keys({"Tab"});
    session.type("F");
    session.keys({"Tab"});
    session.type("050360");
    session.keys({"Tab"});
    session.type("SAN REMO");
    session.keys({"Tab"});
    keep_screenshot("nerbal-generation-form.png");
    session.keys({"Return"});
    EXPECT_FALSE(wait_for_child("Tesserino").empty()) << "the card window did not come";
    keep_screenshot("nerbal-card.png");
    return nerbal;
  }

  std::string main_window;
  int window_x = 0;
  int window_y = 0;
};

TEST_F(NerbalDesktopTest, ComposesArchivesAndVerifiesACodeWithTheKeyboard) {
  const pid_t nerbal = start_and_compose_verdi();
  ASSERT_GT(nerbal, 0);
  const std::string main = main_window;

  // Archiving: back to the form, its button by its Alt key, the question
  // answered by its default button.
  int x = kFirstButtonX;
  ASSERT_TRUE(open_from_coolbar(x, "Genera Codice Fiscale"));
  session.xdotool({"windowfocus", "--sync", main});
  session.keys({"alt+a"});
  answer_box("Codice fiscale", "Return");
  answer_box("Codice fiscale", "Return");
  const std::string archive = testing::read_file(tmp / "data/brenvox/nerbal/codarc.dat");
  EXPECT_NE(archive.find(std::string("\"VERDI\",\"ANNA\",\"") + kVerdiCode + "\""), std::string::npos) << archive;

  // Verifying a pasted code: the data it decodes to are copied back out.
  session.set_clipboard(kVerdiCode);
  ASSERT_TRUE(open_from_coolbar(x, "Verifica codice"));
  session.xdotool({"windowfocus", "--sync", main});
  // Shift+Insert: the code field's filter lets only code characters through
  // as typed keys, so Ctrl+V's control character stops there.
  session.keys({"shift+Insert", "alt+v"});
  answer_box("Codice fiscale", "Return");
  session.xdotool({"windowfocus", "--sync", main});
  keep_screenshot("nerbal-verification-form.png");
  session.keys({"shift+Tab", "ctrl+a", "ctrl+c"});
  session.serve(300ms);
  EXPECT_EQ(session.clipboard(), "SANREMO");

  ASSERT_TRUE(open_from_coolbar(x, "Archivio"));
  keep_screenshot("nerbal-archive.png");

  EXPECT_TRUE(session.running(nerbal)) << testing::read_file(tmp / "nerbal.log");
  session.stop(nerbal);
}

TEST_F(NerbalDesktopTest, CommandLineModeShowsTheCodeInABoxAndLeavesItOnBothClipboardsAfterItsEnd) {
  const pid_t nerbal =
      session.start({::brenvox::testing::beside_this_program(NERBAL_PROGRAM), "VERDI,ANNA,05/03/60,F,SAN REMO,1"}, environment(), tmp / "nerbal.log");
  ASSERT_GT(nerbal, 0);
  const std::string box = session.wait_for_window("^Codice Fiscale$", 20s);
  ASSERT_FALSE(box.empty()) << "no box shows the code: " << testing::read_file(tmp / "nerbal.log");
  // While its box is up the program still holds the desktop's clipboard.
  EXPECT_EQ(session.clipboard(), kVerdiCode);
  keep_screenshot_of(box, "nerbal-command-line-box.png");
  session.xdotool({"windowfocus", "--sync", box});
  session.keys({"Return"});
  EXPECT_EQ(session.wait_for_exit(nerbal, 20s), 0) << testing::read_file(tmp / "nerbal.log");
  EXPECT_EQ(testing::read_file(tmp / "clip"), kVerdiCode);
  // The display has no clipboard manager, yet the caller, which reads the
  // clipboard once the program has ended, still finds the code; once read,
  // it is no longer served.
  EXPECT_EQ(session.clipboard(), kVerdiCode);
  session.serve(2500ms);
  EXPECT_EQ(session.clipboard(), "");
  const std::string log = testing::read_file(tmp / "nerbal.log");
  EXPECT_EQ(log.find(kVerdiCode), std::string::npos) << "the code went to the error output: " << log;
}

TEST_F(NerbalDesktopTest, ACodeCopiedFromTheWindowOutlivesTheProgram) {
  const pid_t nerbal = start_and_compose_verdi();
  ASSERT_GT(nerbal, 0);
  int x = kFirstButtonX;
  ASSERT_TRUE(open_from_coolbar(x, "Genera Codice Fiscale"));
  // The code label copies the code; the coolbar's last button ends the
  // program.
  session.click(window_x + kCodeLabelX, window_y + kCodeLabelY);
  answer_box("Codice fiscale", "Return");
  session.click(window_x + kExitButtonX, window_y + kCoolbarY);
  for (int i = 0; i < 50 && !session.xdotool({"search", "--onlyvisible", "--name", "^Codice fiscale"}).empty(); ++i)
    session.serve(200ms);
  EXPECT_TRUE(session.xdotool({"search", "--onlyvisible", "--name", "^Codice fiscale"}).empty());
  // No clipboard manager on this display: the program stays, without
  // windows, until the code has been pasted, and then ends.
  EXPECT_EQ(session.clipboard(), kVerdiCode);
  EXPECT_EQ(session.wait_for_exit(nerbal, 10s), 0) << testing::read_file(tmp / "nerbal.log");
}

}  // namespace
}  // namespace brenvox::nerbal
