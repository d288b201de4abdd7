// The coolbar's hit test and settings, the status bar's shortening of pane
// texts and the multi-column list's rules, as tables over small forms.
#include <gtest/gtest.h>

#include "platform/forms/headless/driver.h"
#include "platform/forms/list_box.h"
#include "platform/forms/widgets/coolbar.h"
#include "platform/forms/widgets/multi_list.h"
#include "platform/forms/widgets/pane_status_bar.h"

namespace brenvox::forms {
namespace {

// Carries the controls that the widgets take over. The three List1 boxes form a control array,
// side by side at 0, 1200 and 2400, each four rows tall; the multi-column list treats them as its
// columns.
class Host : public Form {
 public:
  explicit Host(Application& app) : Form(app, "Host") {
    bar.move({0, 0, pixels_to_twips(400), pixels_to_twips(60)});
    status.move({0, 0, pixels_to_twips(500), pixels_to_twips(26)});
    for (int k = 0; k < 3; ++k) add<ListBox>("List1", k).move({k * 1200, 0, 1200, 4 * kListItemHeight});
  }
  PictureBox& bar = add<PictureBox>("picCoolBar");
  Timer& timer = add<Timer>("timerCoolBar");
  PictureBox& status = add<PictureBox>("StatBar");
  ScrollBar& scroll = add<ScrollBar>("VScroll1");
};

class WidgetsTest : public ::testing::Test {
 protected:
  // The form must exist before a derived fixture ties a widget to its controls, so derived SetUp
  // methods call this one first.
  void SetUp() override {
    driver.attach(app);
    host = app.create<Host>();
    app.show(*host);
    driver.advance(0);
  }
  HeadlessDriver driver{local_time(2026, 1, 1), "/nonexistent"};
  Application app{driver.services(), "Test"};
  std::shared_ptr<Host> host;
};

// Captions shown: buttons 60 wide, 41 high; handle and margin put button 1
// at x 12; bars before buttons 3 and 5 add 6 each.
class CoolbarTest : public WidgetsTest {
 protected:
  // The coolbar draws on a picture box and gets no events by itself, so the form's mouse and timer
  // handlers pass them on. Mouse-up is not wired: the tests call it directly to see its answer.
  void SetUp() override {
    WidgetsTest::SetUp();
    bar.create(*host, host->bar, nullptr, host->timer);
    for (const char* caption : {"Uno", "Due", "Tre", "Quattro", "Cinque", "Sei"}) {
      bar.add_button(caption, std::string("Tip ") + caption);
    }
    bar.add_bar(3);
    bar.add_bar(5);
    bar.set_show_text(true);
    bar.enable_button(4, false);
    host->bar.on_mouse_move = [this](MouseButton b, int shift, int x, int y) { bar.mouse_move_event(b, shift, x, y); };
    host->timer.on_timer = [this] { bar.timer_event(); };
  }
  Coolbar bar{app};
};

// Buttons 1 and 2 span x 12 to 72 and 72 to 132; after a gap of 6, buttons 3 and 4 span 138 to 198
// and 198 to 258; after another, 5 and 6 span 264 to 324 and 324 to 384. The bottom edge at y 45
// still counts as a hit, and 46 does not.
TEST_F(CoolbarTest, MouseUpAnswersTheEnabledButtonUnderThePoint) {
  ASSERT_EQ(bar.button_width(), 60);
  ASSERT_EQ(bar.button_height(), 41);
  struct Case {
    const char* what;
    int x;
    int y;
    // 0 stands for no enabled button at the point; button numbers start at 1.
    int button;
  } const cases[] = {
      {"inside button 1", 20, 20, 1},
      {"on button 1's right edge, which is button 2's left edge", 72, 20, 2},
      {"on button 2's bottom edge", 100, 45, 2},
      {"below the buttons", 100, 46, 0},
      {"above the buttons", 100, 3, 0},
      {"over the handle", 5, 20, 0},
      {"in the gap before bar 2", 134, 20, 0},
      {"first button of bar 2", 140, 20, 3},
      {"disabled button 4", 220, 20, 0},
      {"button 6", 340, 20, 6},
      {"past the last button", 390, 20, 0},
      {"at the bar's right edge", 400, 20, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(bar.mouse_up_event(MouseButton::left, 0, c.x, c.y), c.button) << c.what;
}

TEST_F(CoolbarTest, SettingsOutOfRangeFallBackToTheirDefaults) {
  const struct {
    int set;
    int bar_style;
  } bar_styles[] = {{0, 0}, {3, 3}, {4, 1}, {-1, 1}};
  for (auto c : bar_styles) {
    bar.set_bar_style(c.set);
    EXPECT_EQ(bar.bar_style(), c.bar_style) << c.set;
  }
  // Style 1 is set first so that the later 0 can only come from the fallback.
  bar.set_separator_style(1);
  EXPECT_EQ(bar.separator_style(), 1);
  bar.set_separator_style(2);
  EXPECT_EQ(bar.separator_style(), 0);
  EXPECT_EQ(Coolbar::kVersion, "1.9");
}

TEST_F(CoolbarTest, EnablingAnUnknownButtonChangesNothingButRedraws) {
  // 0 and 7 lie just outside the six buttons. Button 4 was disabled in SetUp and must be the only
  // one that stays so.
  for (int number : {0, 7}) {
    const int before = bar.redraws();
    bar.enable_button(number, false);
    EXPECT_EQ(bar.redraws(), before + 1);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(bar.button(i).enabled, i != 4);
  }
}

TEST_F(CoolbarTest, TooltipsWaitForTheTimerAndStayOnTheScreen) {
  // The pointer is put 24 pixels from the right and 8 from the bottom of a 1024 by 768 screen,
  // where a tip has to be moved to fit. move_mouse gives the point within the bar, here over
  // button 1.
  driver.set_pointer_position(1000, 760);
  driver.move_mouse(host->bar, 20, 20);
  EXPECT_TRUE(bar.captured());
  EXPECT_EQ(bar.tooltip_text(), "");
  driver.advance(Coolbar::kToolTipDelayUnitMs);
  // The tip's text is padded with one blank on each side.
  EXPECT_EQ(bar.tooltip_text(), " Tip Uno ");
  const Rect tip = bar.tooltip_bounds();
  EXPECT_LE(tip.right(), pixels_to_twips(1024));
  EXPECT_LE(tip.bottom(), pixels_to_twips(768));
  // A move hides it; leaving the bar releases the capture and cancels the wait.
  driver.move_mouse(host->bar, 80, 20);
  EXPECT_EQ(bar.tooltip_text(), "");
  driver.move_mouse(host->bar, 500, 20);
  EXPECT_FALSE(bar.captured());
  driver.advance(Coolbar::kToolTipDelayUnitMs * 2);
  EXPECT_EQ(bar.tooltip_text(), "");
}

TEST_F(CoolbarTest, ABlankTooltipShowsNothing) {
  bar.add_button("Sette", "   ");
  // The position is taken from the button itself, so the test does not depend on where the seventh
  // one lands.
  driver.move_mouse(host->bar, bar.button(7).x + 5, 20);
  driver.advance(Coolbar::kToolTipDelayUnitMs);
  EXPECT_EQ(bar.tooltip_text(), "");
}

TEST_F(CoolbarTest, ANewDesktopColourIsTakenAtTheNextRedraw) {
  driver.colors.button_face = Rgb{10, 20, 30};
  bar.refresh();
  // Reading the first operation works because a redraw starts the record afresh and paints the
  // background before the rest.
  const auto& ops = host->bar.canvas().ops();
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops.front().color, (Rgb{10, 20, 30}));
}

// With one pixel a character, widths are character counts. For width 22, "\\nerbal.exe" takes 11
// and the dots 3, leaving 8 for "C:\\Progr". When the last part alone is too long, dots replace
// what precedes it and it is cut as well; a width below three dots gives an empty text.
TEST(ElidePath, ShortensToFitKeepingTheLastPart) {
  auto measure = [](std::string_view s) { return int(s.size()); };  // one pixel a character
  struct Case {
    const char* text;
    int width;
    const char* shown;
  } const cases[] = {
      {"Codice fiscale", 20, "Codice fiscale"},
      {"Codice fiscale", 14, "Codice fiscale"},
      {"Codice fiscale", 10, "Codice ..."},
      {"C:\\Programmi\\Nerbal\\nerbal.exe", 22, "C:\\Progr...\\nerbal.exe"},
      {"/usr/share/brenvox/nerbal", 12, "/u.../nerbal"},
      {"\\a\\averyverylongname", 10, "...\\ave..."},
      {"abc", 2, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(elide_path(c.text, c.width, measure), c.shown) << c.text;
}

TEST_F(WidgetsTest, StatusPanesShortenTheirTextsAndKeepTheIconAtTheLeft) {
  // The bar asks this function for icons by number; null means that there is none, and the pane
  // then stays without an icon.
  PaneStatusBar status([](int number) {
    return number == 1 ? std::make_shared<const Picture>(16, 16) : nullptr;
  });
  status.set_parent(host->status);
  status.create();
  status.set_icon(0, 1);
  status.set_icon(1, 99);  // the program has no such icon
  status.set_icon(3, 1);   // nor such a pane
  EXPECT_TRUE(status.has_icon(0));
  EXPECT_FALSE(status.has_icon(1));
  // Rectangles are in pixels, as left, top, width and height: the panes are 200 and 300 wide and
  // fill the 500 of the bar.
  EXPECT_EQ(status.pane_rect(0), (Rect{0, 0, 200, 25}));
  EXPECT_EQ(status.pane_rect(1), (Rect{200, 0, 300, 25}));
  const std::string long_text = "          " + std::string(60, 'x');
  status.draw_text_pic(0, long_text);
  const std::string shown = status.shown_text(0);
  EXPECT_TRUE(shown.ends_with("...")) << shown;
  EXPECT_LT(shown.size(), long_text.size());
  const auto& ops = host->status.canvas().ops();
  auto icon = std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.kind == DrawOp::Kind::picture; });
  ASSERT_NE(icon, ops.end());
  EXPECT_EQ(icon->rect.left, 3);
  // The 16 pixel icon is centred in the pane's height of 25: (25 - 16) / 2 is 4 in whole numbers.
  EXPECT_EQ(icon->rect.top, 4);
}

class MultiListTest : public WidgetsTest {
 protected:
  // A click in one column calls update with that column's index, so the others follow its
  // selection; a scroll change calls it without one. The index is copied into the handler because
  // the loop variable is gone when it runs.
  void SetUp() override {
    WidgetsTest::SetUp();
    list.create(*host, "List1", host->scroll);
    for (Control* c : host->array("List1")) {
      auto* box = static_cast<ListBox*>(c);
      const int index = box->index();
      box->on_click = [this, index] { list.update(index); };
    }
    host->scroll.on_change = [this] { list.update(); };
  }
  // The first text fills column 0 and the list fills columns 1 and 2. Numbering starts at 0 in
  // each call, so a second call repeats the names.
  void add_rows(int n) {
    for (int i = 0; i < n; ++i) list.add_item("N" + std::to_string(i), {"C" + std::to_string(i), "P"});
  }
  MultiList list;
};

TEST_F(MultiListTest, TheScrollBarShowsOnlyWhenRowsDoNotFit) {
  EXPECT_EQ(list.visible_rows(), 4);
  add_rows(4);
  EXPECT_FALSE(host->scroll.visible());
  add_rows(1);
  EXPECT_TRUE(host->scroll.visible());
  // Five rows with four in view leave one step to scroll, so max is 1; a large change moves by a
  // full view of four.
  EXPECT_EQ(host->scroll.max(), 1);
  EXPECT_EQ(host->scroll.large_change(), 4);
  EXPECT_EQ(host->scroll.small_change(), 1);
  const Rect last = host->get<ListBox>("List1", 2).bounds();
  EXPECT_EQ(host->scroll.bounds().left, last.right() - kScrollBarWidth - kScrollBarInset);
}

TEST_F(MultiListTest, ColumnsFollowAClickAndTheScrollBar) {
  add_rows(10);
  // The click lands inside row 2 of the last column, and the other two must take the same
  // selection.
  driver.click(host->get<ListBox>("List1", 2), 0, 2 * kListItemHeight + 5);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(host->get<ListBox>("List1", k).list_index(), 2) << k;
  EXPECT_EQ(list.text(1), "C2");
  // Given only a row, list joins its columns with tabs; the second argument picks one column.
  EXPECT_EQ(list.list(2), "N2\tC2\tP");
  EXPECT_EQ(list.list(2, 2), "P");
  // Ten rows with four in view allow values up to 6, so 5 is within range. Setting it from code
  // raises the change event that moves the columns.
  host->scroll.set_value(5);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(host->get<ListBox>("List1", k).top_index(), 5) << k;
  // -1 means no selection, for which text answers an empty string.
  list.set_list_index(-1);
  EXPECT_EQ(list.text(0), "");
  list.remove_item(0);
  EXPECT_EQ(list.list_count(), 9);
  // The row is removed from each column together: C1 moves to the top of column 1, in step with
  // the names.
  EXPECT_EQ(host->get<ListBox>("List1", 1).list(0), "C1");
  list.clear();
  EXPECT_EQ(host->get<ListBox>("List1", 2).list_count(), 0);
  EXPECT_FALSE(host->scroll.visible());
}

}  // namespace
}  // namespace brenvox::forms
