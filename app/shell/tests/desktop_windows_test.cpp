// The real tavrel's windows under a window manager (openbox) on a private
// X display, driven by keys as a clerk drives them: the splash is seen over
// the main window and then goes, the toolbar's pictures tell on from off,
// dialogs and message boxes offer no minimize or maximize, the window that takes the keys back after
// a box is the active one, and a child larger than the main window stays
// inside it. Screenshots of each step go to the build's artifacts.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <chrono>
#include <sstream>
#include <string>

#include "app/shell/tests/tavrel_desktop_test.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::shell::desktop_windows_test {
namespace {

using namespace std::chrono_literals;
using namespace desktop_testing;

// Colours of the toolbar's pictures: the disk's blue, the cross's red.
const QColor kDiskBlue(0, 60, 160);
const QColor kCrossRed(200, 0, 0);
// The splash's notice that the database is being opened.
const QColor kNoticeRed(255, 0, 0);

bool shows_colour(const QImage& image, const QRect& region, const QColor& colour) {
  const QRect inside = region.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor seen = image.pixelColor(x, y);
      if (std::abs(seen.red() - colour.red()) < 12 && std::abs(seen.green() - colour.green()) < 12 &&
          std::abs(seen.blue() - colour.blue()) < 12) {
        return true;
      }
    }
  }
  return false;
}

bool yellow(const QColor& seen) { return seen.red() > 230 && seen.green() > 230 && seen.blue() < 60; }

// The first x from `x` on the row `y` after a run of yellow (a row editor).
int first_gap_after_yellow(const QImage& image, int x, int y) {
  while (x < image.width() && !yellow(image.pixelColor(x, y))) ++x;
  while (x < image.width() && yellow(image.pixelColor(x, y))) ++x;
  return x < image.width() ? x : -1;
}

// A grid line (a grey, not the white of a cell) within two pixels of x.
bool grid_line_near(const QImage& image, int x, int y) {
  for (int at = x - 2; at <= x + 2; ++at) {
    const QColor seen = image.pixelColor(at, y);
    if (seen.red() < 240 && seen.red() > 120 && std::abs(seen.red() - seen.blue()) < 16) return true;
  }
  return false;
}

class TavrelWindowsTest : public TavrelDesktopTest {
 protected:
  void SetUp() override {
    TavrelDesktopTest::SetUp();
    ASSERT_TRUE(session.ready()) << session.why_not();
    ASSERT_TRUE(session.start_window_manager()) << "openbox (Debian package openbox) cannot manage the display";
  }

  // The boxes the window manager offers on a window's frame.
  bool offers(const std::string& window, const std::string& action) {
    return session.property(window, "_NET_WM_ALLOWED_ACTIONS").find(action) != std::string::npos;
  }
  // A visible window with that title other than `besides`; empty if none.
  std::string window_titled(const std::string& title, const std::string& besides) {
    for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
      std::istringstream found(session.xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}));
      for (std::string id; std::getline(found, id);) {
        if (!id.empty() && id != besides && std::isdigit(static_cast<unsigned char>(id[0]))) return id;
      }
      session.serve(200ms);
    }
    return {};
  }
  // Whether the window lets the window manager give it minimize or
  // maximize: no _MOTIF_WM_HINTS ("flags, functions, decorations, ...")
  // leaves every box to it. Some managers (openbox) draw the boxes anyway.
  bool asks_for_min_or_max(const std::string& window) {
    const std::string hints = session.property(window, "_MOTIF_WM_HINTS");
    const auto equals = hints.find('=');
    if (equals == std::string::npos) return true;
    std::istringstream values(hints.substr(equals + 1));
    unsigned long flags = 0, functions = 0, decorations = 0;
    char comma = 0;
    values >> std::hex >> flags >> comma >> functions >> comma >> decorations;
    constexpr unsigned long kFunctionsGiven = 1, kDecorationsGiven = 2;
    constexpr unsigned long kFunctionMinMax = 8 | 16, kDecorationMinMax = 32 | 64;
    return !(flags & kFunctionsGiven) || (functions & kFunctionMinMax) || !(flags & kDecorationsGiven) ||
           (decorations & kDecorationMinMax);
  }
  std::string active_window() {
    std::string id = session.xdotool({"getactivewindow"});
    return id.substr(0, id.find('\n'));
  }
};

TEST_F(TavrelWindowsTest, WindowsFitAndTellTheClerkWhatTheyOffer) {
  make_site();
  const pid_t tavrel = session.start({::brenvox::testing::beside_this_program(TAVREL_PROGRAM)}, environment(), tmp / "tavrel.log");
  ASSERT_GT(tavrel, 0);

  // The login is a fixed dialog: no minimize, no maximize.
  const std::string login = session.wait_for_window("^Controllo Accesso Tavrel$", 30s);
  ASSERT_FALSE(login.empty()) << read_file(tmp / "tavrel.log");
  session.serve(500ms);
  EXPECT_TRUE(offers(login, "_NET_WM_ACTION_CLOSE"));
  EXPECT_FALSE(offers(login, "_NET_WM_ACTION_MAXIMIZE")) << session.property(login, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_FALSE(offers(login, "_NET_WM_ACTION_MINIMIZE")) << session.property(login, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_FALSE(asks_for_min_or_max(login)) << session.property(login, "_MOTIF_WM_HINTS");
  session.xdotool({"windowactivate", "--sync", login});
  type_login();

  const std::string main_window = session.wait_for_window("^Tavrel", 30s);
  ASSERT_FALSE(main_window.empty()) << read_file(tmp / "tavrel.log");
  // The splash, centred on the screen, stands over the main window that came
  // up behind it long enough to be read, and then goes.
  const QRect splash_middle(262, 242, 500, 284);
  session.serve(200ms);
  QImage splash = session.screenshot(shots + "/tavrel-splash.png");
  EXPECT_TRUE(shows_colour(splash, splash_middle, kNoticeRed)) << "no splash over the main window";
  session.serve(2500ms);
  splash = session.screenshot(shots + "/tavrel-splash-gone.png");
  EXPECT_FALSE(shows_colour(splash, splash_middle, kNoticeRed)) << "the splash stays";
  session.xdotool({"windowactivate", "--sync", main_window});
  // The toolbar's strip under the title and the menu bar of the maximized
  // main window, above the children.
  const QRect toolbar(0, 20, 700, 46);

  // Without a form, the record commands are off: grey pictures.
  QImage screen = session.screenshot(shots + "/tavrel-toolbar-off.png");
  EXPECT_FALSE(shows_colour(screen, toolbar, kDiskBlue)) << "Salva is off but its disk is blue";
  EXPECT_FALSE(shows_colour(screen, toolbar, kCrossRed)) << "Cut is off but its cross is red";

  // The streets form turns them on.
  session.keys({"alt+a", "s"});
  session.serve(1s);
  screen = session.screenshot(shots + "/tavrel-toolbar-on.png");
  EXPECT_TRUE(shows_colour(screen, toolbar, kDiskBlue)) << "Salva is on but its disk is grey";
  EXPECT_TRUE(shows_colour(screen, toolbar, kCrossRed)) << "Cut is on but its cross is grey";

  // A message box: only the close box, and the keys back on the main
  // window afterwards, which is drawn active.
  session.keys({"F5"});
  const std::string box = window_titled("Tavrel", main_window);
  ASSERT_FALSE(box.empty()) << "Salva on an empty form said nothing";
  session.screenshot(shots + "/tavrel-box-frame.png");
  EXPECT_FALSE(offers(box, "_NET_WM_ACTION_MAXIMIZE")) << session.property(box, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_FALSE(offers(box, "_NET_WM_ACTION_MINIMIZE")) << session.property(box, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_EQ(active_window(), box) << "the box does not hold the keys";
  EXPECT_FALSE(asks_for_min_or_max(box)) << session.property(box, "_MOTIF_WM_HINTS");
  session.xdotool({"windowactivate", "--sync", box});
  session.keys({"Escape"});
  session.serve(1s);
  const std::string active = active_window();
  EXPECT_EQ(active, main_window) << session.xdotool({"getwindowname", active});
  session.screenshot(shots + "/tavrel-after-box.png");

  session.keys({"ctrl+F4"});

  // The requests' window shows its last line; the customer form, wider than
  // the main window, stays inside it.
  session.keys({"alt+i", "s"});
  session.serve(1s);
  session.screenshot(shots + "/tavrel-richieste.png");
  session.keys({"ctrl+F4", "alt+a", "Return"});  // Utenti, the first item
  session.serve(2s);
  screen = session.screenshot(shots + "/tavrel-utenti-desktop.png");
  EXPECT_TRUE(brenvox::testing::shows_something(screen));
  // A customer found by its code (the form's first field, at the top left
  // of the maximized main window's area), then the cash desk from the
  // customer toolbar's banknote: the desk, taller than the area, stays in it.
  session.click(50, 144);
  session.type("10001");
  session.keys({"F4"});
  session.serve(2s);
  session.screenshot(shots + "/tavrel-utenti-10001.png");

  // The consumptions grid from the main toolbar's first details button, a
  // row editor line from a right click on a row, then the grid scrolled
  // sideways by its bar's right arrow: the editors stay over their columns.
  session.click(160, 52);
  session.serve(1500ms);
  session.xdotool({"mousemove", "100", "486", "click", "3"});
  session.serve(1s);
  session.screenshot(shots + "/tavrel-grid-editors.png");
  session.click(997, 650);
  session.click(997, 650);
  session.serve(1500ms);
  screen = session.screenshot(shots + "/tavrel-grid-scrolled.png");
  const int editor_end = first_gap_after_yellow(screen, 12, 584);
  ASSERT_GT(editor_end, 20) << "no row editors under the grid's rows";
  EXPECT_TRUE(grid_line_near(screen, editor_end, 486)) << "the first editor ends at x " << editor_end
                                                      << ", inside a column";
  session.click(222, 104);
  session.serve(2s);
  screen = session.screenshot(shots + "/tavrel-cash-desk.png");
  EXPECT_TRUE(brenvox::testing::shows_something(screen));

  EXPECT_TRUE(session.running(tavrel)) << read_file(tmp / "tavrel.log");
  session.stop(tavrel);
}

}  // namespace
}  // namespace tavrel::shell::desktop_windows_test
