// Typing, clicking and the desktop's keys in the real tavrel on a private X
// display, as a clerk uses them: nothing typed is lost when the clerk
// clicks into another field, a refused date stays for correction, a double
// click reaches the program, the clipboard keys work in every kind of
// field, every sign typed meets the field's filter, the child windows
// answer Ctrl+F4, Ctrl+F6 and Ctrl+Tab, and F4 does nothing where the
// toolbar's search is off. What a field holds is read as a clerk would:
// Ctrl+A, Ctrl+C and the desktop's clipboard.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <cctype>
#include <filesystem>
#include <chrono>
#include <sstream>
#include <string>

#include "app/shell/tests/tavrel_desktop_test.h"

namespace tavrel::shell::desktop_input_test {
namespace {

using namespace std::chrono_literals;
using namespace desktop_testing;

// Where both forms below have their first field, in twips from the form's
// client area.
constexpr int kFirstFieldLeft = 120;
constexpr int kFirstFieldTop = 330;
constexpr int kTwipsPerPixel = 15;

class TavrelDesktopInputTest : public TavrelDesktopTest {
 protected:
  // The screen point of a form's client area: found from its first field,
  // the topmost yellow below the toolbar.
  QPoint form_origin(const std::string& shot) {
    const QImage screen = session.screenshot(shots + "/" + shot);
    for (int y = 50; y < screen.height(); ++y) {
      for (int x = 0; x < screen.width(); ++x) {
        const QRgb pixel = screen.pixel(x, y);
        if (qRed(pixel) >= 240 && qGreen(pixel) >= 240 && qBlue(pixel) <= 60) {
          return {x - kFirstFieldLeft / kTwipsPerPixel - 1, y - kFirstFieldTop / kTwipsPerPixel - 1};
        }
      }
    }
    ADD_FAILURE() << "no field on the screen";
    return {};
  }
  // Opens the billing periods, Codice, Dal, Al, Anno along the top; gives
  // the screen point of its client area.
  QPoint open_periods(const std::string& shot) {
    session.keys({"alt+a", "e", "Return"});
    session.serve(1s);
    return form_origin(shot);
  }
  // A point inside the field whose top-left corner is at these twips.
  static QPoint field_at(QPoint origin, int left, int top) {
    return origin + QPoint(left / kTwipsPerPixel + 8, top / kTwipsPerPixel + 8);
  }
  void click(QPoint at) { session.click(at.x(), at.y()); }
  void double_click(QPoint at) {
    session.xdotool({"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "--repeat", "2",
                     "--delay", "80", "1"});
    session.serve(500ms);
  }
  // What the focused field holds, copied as a clerk copies it.
  std::string copied() {
    session.set_clipboard("");
    session.keys({"ctrl+a", "ctrl+c"});
    session.serve(300ms);
    return session.clipboard();
  }
  // Answers a box titled with the program's name, when one is up, by Enter.
  void answer_if_asked(const std::string& main_window) {
    if (box_shown(main_window)) answer("Tavrel", {"Return"}, main_window);
  }
  // Whether a box titled with the program's name is up, besides the main window.
  bool box_shown(const std::string& main_window) {
    const std::string found = session.xdotool({"search", "--onlyvisible", "--name", "^Tavrel$"});
    std::istringstream ids(found);
    for (std::string id; std::getline(ids, id);) {
      if (!id.empty() && id != main_window && std::isdigit(static_cast<unsigned char>(id[0]))) return true;
    }
    return false;
  }
  // Whether such a box comes up within what a loaded machine may take.
  bool box_appears(const std::string& main_window) {
    for (int tries = 0; tries < 150; ++tries) {
      if (box_shown(main_window)) return true;
      session.serve(100ms);
    }
    return false;
  }
};

TEST_F(TavrelDesktopInputTest, AClerksTypingClicksAndClipboardKeysKeepEveryValue) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  make_site();
  pid_t tavrel = -1;
  const std::string main_window = start_and_log_in(tavrel);
  ASSERT_FALSE(main_window.empty());

  const QPoint periods = open_periods("tavrel-periodi-open.png");
  const QPoint code = field_at(periods, 120, 330), from = field_at(periods, 1080, 330),
               to = field_at(periods, 2400, 330), year = field_at(periods, 3720, 330);
  // A refused date says so in a box titled with the program's name and
  // stays for correction.
  click(from);
  session.type("31022026");
  session.keys({"Return"});
  session.serve(500ms);
  session.screenshot(shots + "/tavrel-data-non-valida.png");
  answer("Tavrel", {"Return"}, main_window);
  session.xdotool({"windowfocus", "--sync", main_window});
  EXPECT_EQ(copied(), "31022026");
  // Fixed, then left by a click: the click keeps it as Tab would.
  session.keys({"ctrl+a"});
  session.type("01012026");
  click(to);
  session.type("31122026");
  click(year);
  session.type("2026");
  click(code);
  // Signs without a key of their own meet the number field's filter.
  session.type("1,5");
  click(year);
  EXPECT_EQ(copied(), "2026");
  click(from);
  EXPECT_EQ(copied(), "01012026");
  click(to);
  EXPECT_EQ(copied(), "31122026");
  click(code);
  EXPECT_EQ(copied(), "15");
  // Pasted text meets the date field's rule: its digits stay.
  session.set_clipboard("15/03/2026");
  click(from);
  session.keys({"ctrl+a", "ctrl+v"});
  EXPECT_EQ(copied(), "15032026");
  // An emptied mandatory field names itself.
  click(code);
  session.keys({"ctrl+a", "BackSpace", "Tab"});
  session.serve(500ms);
  session.screenshot(shots + "/tavrel-campo-obbligatorio.png");
  answer("Tavrel", {"Return"}, main_window);
  session.xdotool({"windowfocus", "--sync", main_window});
  // Ctrl+F4 closes the child.
  session.keys({"ctrl+F4"});
  session.serve(500ms);

  // The streets: a code typed and left by a click, a pasted name, saved.
  query("open database AREA1;\ndelete from ana__str where stcodic >= 2026;\n");
  session.xdotool({"windowfocus", "--sync", main_window});
  session.keys({"alt+a", "s"});
  session.serve(1s);
  const QPoint streets = form_origin("tavrel-strade-open.png");
  const QPoint street_code = field_at(streets, 120, 330), street_name = field_at(streets, 960, 330),
               sewer = field_at(streets, 2400, 1260);
  click(street_code);
  session.type("20,26");
  session.set_clipboard("via dei mille");
  click(street_name);
  session.keys({"ctrl+v"});
  click(sewer);
  session.type("s");
  session.keys({"F5"});
  answer("Tavrel", {"Return"}, main_window);
  session.serve(1s);
  // New, then a double click on the empty code proposes the next free one.
  session.xdotool({"windowfocus", "--sync", main_window});
  session.keys({"F3"});
  double_click(street_code);
  click(street_name);
  session.type("via roma");
  session.keys({"F5"});
  answer("Tavrel", {"Return"}, main_window);
  session.serve(1s);
  session.screenshot(shots + "/tavrel-strade-saved.png");
  EXPECT_EQ(query("open database AREA1;\nselect stcodic, stdescr, stfogna from ana__str where stcodic >= 2026 "
                  "order by stcodic;\nprintall;\n"),
            "2026\nVIA DEI MILLE            \nS\n2027\nVIA ROMA                 \n$NULL\n");

  // A search that finds nothing says so.
  session.xdotool({"windowfocus", "--sync", main_window});
  session.keys({"F3"});
  click(street_code);
  session.type("99999");
  session.keys({"F4"});
  session.serve(1s);
  session.screenshot(shots + "/tavrel-nothing-found.png");
  EXPECT_TRUE(box_shown(main_window)) << "a search that found nothing said nothing";
  answer("Tavrel", {"Return"}, main_window);

  // A request mask, then a streets window; Ctrl+Tab goes back to the mask,
  // whose search is off on the toolbar: F4 sends nothing and says nothing.
  session.keys({"ctrl+F4"});
  session.xdotool({"windowfocus", "--sync", main_window});
  session.keys({"alt+i", "t"});
  session.serve(1s);
  session.keys({"alt+a", "s"});
  session.serve(1s);
  session.keys({"ctrl+Tab"});
  session.keys({"F4"});
  session.serve(1500ms);
  session.screenshot(shots + "/tavrel-request-mask-f4.png");
  EXPECT_FALSE(box_shown(main_window)) << "F4 on the request mask showed a box";
  // The window menu numbers its entries; the keys' menu shows its shortcuts.
  session.keys({"Escape", "ctrl+F6", "alt+n"});
  session.serve(300ms);
  session.screenshot(shots + "/tavrel-finestra-menu.png");
  session.keys({"Escape", "Escape"});
  click({498, 8});  // "Operazioni facilitate", which has no Alt key
  session.serve(300ms);
  session.screenshot(shots + "/tavrel-operazioni-menu.png");
  session.keys({"Escape", "Escape"});

  EXPECT_TRUE(session.running(tavrel)) << read_file(tmp / "tavrel.log");
  session.stop(tavrel);
}

// A code field the clerk tabs through stays empty, and F4 finds the period
// by the fields that hold something.
TEST_F(TavrelDesktopInputTest, AnEmptyCodeFieldPassedWithTabIsLeftOutOfTheSearch) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  make_site();
  pid_t tavrel = -1;
  const std::string main_window = start_and_log_in(tavrel);
  ASSERT_FALSE(main_window.empty());

  const QPoint periods = open_periods("tavrel-periodi-empty-code.png");
  const QPoint code = field_at(periods, 120, 330), year = field_at(periods, 3720, 330),
               description = field_at(periods, 4560, 330), event = field_at(periods, 2760, 1230);
  click(event);
  session.keys({"Tab"});
  click(year);
  session.type("2026");
  click(description);
  session.type("MARZO%");
  click(event);
  EXPECT_EQ(copied(), "") << "the untouched code shows a value";
  click(description);
  session.keys({"F4"});
  session.serve(1500ms);
  session.screenshot(shots + "/tavrel-periodi-found.png");
  EXPECT_FALSE(box_shown(main_window)) << "the search found nothing";
  answer_if_asked(main_window);
  click(code);
  EXPECT_EQ(copied(), "8");
  click(event);
  EXPECT_EQ(copied(), "");

  EXPECT_TRUE(session.running(tavrel)) << read_file(tmp / "tavrel.log");
  session.stop(tavrel);
}

// Under a window manager: the status bar's help line follows the field a
// click brings the focus to and goes when its window closes; the
// municipalities form with its separator lines.
TEST_F(TavrelDesktopInputTest, TheHelpLineFollowsTheClickedFieldAndGoesWithItsWindow) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  const pid_t manager = session.start({"openbox"}, environment(), tmp / "openbox.log");
  ASSERT_GT(manager, 0);
  session.serve(1s);
  make_site();
  pid_t tavrel = -1;
  const std::string main_window = start_and_log_in(tavrel);
  ASSERT_FALSE(main_window.empty());
  // The status bar, where the help line is written: the lowest rows of the
  // window that the screen shows (a window laid over the whole screen
  // reaches below it).
  const auto status_bar = [&](const std::string& name) {
    const QImage shot = session.screenshot(shots + "/" + name, main_window);
    int bottom = shot.height() - 1;
    while (bottom > 20 && qGray(shot.pixel(2, bottom)) < 16) --bottom;
    return shot.copy(0, bottom - 18, shot.width(), 18);
  };
  const QImage without_help = status_bar("tavrel-help-none.png");

  session.keys({"alt+a", "o"});
  session.serve(1s);
  const QPoint towns = form_origin("tavrel-comuni-open.png");
  const QPoint istat = field_at(towns, 120, 900), province = field_at(towns, 1800, 1470);
  click(istat);
  session.serve(300ms);
  const QImage istat_help = status_bar("tavrel-help-istat.png");
  EXPECT_NE(istat_help, without_help) << "a click into a field with help showed none";
  click(province);
  session.serve(300ms);
  EXPECT_NE(status_bar("tavrel-help-province.png"), istat_help) << "the help line stayed on the field left";
  session.keys({"ctrl+F4"});
  session.serve(500ms);
  answer_if_asked(main_window);
  EXPECT_EQ(status_bar("tavrel-help-closed.png"), without_help) << "the closed window's help line stayed";

  EXPECT_TRUE(session.running(tavrel)) << read_file(tmp / "tavrel.log");
  session.stop(tavrel);
  session.stop(manager);
}

// The reading terminals' file: its folder is chosen in a folder list that
// starts at the site's root, by a double click; the run says that it ended.
TEST_F(TavrelDesktopInputTest, TheTerminalsFolderIsChosenInAFolderList) {
  ASSERT_TRUE(session.ready()) << session.why_not();
  make_site();
  std::filesystem::create_directories(tmp / "site/terminali");
  pid_t tavrel = -1;
  const std::string main_window = start_and_log_in(tavrel);
  ASSERT_FALSE(main_window.empty());
  session.keys({"alt+u", "Down", "Down", "Return"});
  session.serve(1s);
  // The form's first field is the readings' range, at 3300, 915.
  const QPoint form = form_origin("tavrel-terminali-open.png") - QPoint((3300 - 120) / 15, (915 - 330) / 15);
  const QPoint folders = form + QPoint(120 / 15, 2055 / 15);
  // The list: "\", then the site's folders in name order, the fifth ours.
  session.xdotool({"mousemove", "--sync", std::to_string(folders.x() + 40), std::to_string(folders.y() + 4 * 13 + 8),
                   "click", "--repeat", "2", "--delay", "80", "1"});
  session.serve(500ms);
  click(field_at(form, 3300, 2055));
  session.type("1");
  session.screenshot(shots + "/tavrel-terminali-chosen.png");
  click(form + QPoint((4200 + 810) / 15, (240 + 187) / 15));
  const bool said = box_appears(main_window);
  session.screenshot(shots + "/tavrel-terminali-done.png");
  EXPECT_TRUE(said) << "the run said nothing";
  answer_if_asked(main_window);
  EXPECT_TRUE(std::filesystem::exists(tmp / "site/terminali/Giro1.txt")) << read_file(tmp / "tavrel.log");

  EXPECT_TRUE(session.running(tavrel)) << read_file(tmp / "tavrel.log");
  session.stop(tavrel);
}

}  // namespace
}  // namespace tavrel::shell::desktop_input_test
