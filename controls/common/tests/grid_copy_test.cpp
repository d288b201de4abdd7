// The grids' copy key: which keys copy and the text the clipboard gets.
#include "controls/common/grid_copy.h"

#include <gtest/gtest.h>

#include "platform/forms/application.h"
#include "platform/forms/form.h"
#include "platform/forms/keys.h"

namespace brenvox::controls {
namespace {

class GridCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each cell names its own place, row 1 and column 2 holding "b3", so swapped or skipped cells
    // show in the copied text. The current cell starts in the last row but not the last column, so
    // only the column can tell whether a copy moved it.
    grid.set_rows(2);
    grid.set_cols(3);
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 3; ++c) grid.set_cell(r, c, std::string{char('a' + r), char('1' + c)});
    }
    grid.set_row(1);
    grid.set_col(1);
  }
  MemoryClipboard clipboard;
  forms::Application app{forms::Services{}, "Test"};
  // Members are built in the order declared: the application must exist before the form, and the
  // form before the reference to its grid.
  std::shared_ptr<forms::Form> form = app.create<forms::Form>("Main");
  forms::Grid& grid = form->add<forms::Grid>("Grid1");
};

TEST_F(GridCopyTest, CtrlWithAKeyCopiesEveryCellWithTabsAndLineFeeds) {
  struct Case { int key; int shift; };
  const Case copying[] = {
      {forms::vk::kA + 'C' - 'A', forms::kCtrlMask},
      {forms::vk::kA, forms::kCtrlMask | forms::kShiftMask},
  };
  for (const Case& c : copying) {
    // Reset each round, so that text left by the case before can't pass for a fresh copy.
    clipboard.text = "old";
    grid_key_down_copy(grid, c.key, c.shift, clipboard);
    EXPECT_EQ(clipboard.text, "a1\ta2\ta3\t\nb1\tb2\tb3\t\n");
    EXPECT_EQ(grid.row(), 1);
    EXPECT_EQ(grid.col(), 2);  // left on the last cell
  }
}

TEST_F(GridCopyTest, OtherKeysLeaveClipboardAndCellAlone) {
  struct Case { int key; int shift; };
  // Pressing Ctrl is itself a key press with the Ctrl bit set, so the bit alone must not start a
  // copy.
  const Case ignored[] = {
      {forms::vk::kControl, forms::kCtrlMask},  // Ctrl alone
      {forms::vk::kA + 'C' - 'A', 0},
      {forms::vk::kA + 'C' - 'A', forms::kShiftMask | forms::kAltMask},
  };
  for (const Case& c : ignored) {
    clipboard.text = "old";
    grid_key_down_copy(grid, c.key, c.shift, clipboard);
    EXPECT_EQ(clipboard.text, "old");
    EXPECT_EQ(grid.col(), 1);
  }
}

}  // namespace
}  // namespace brenvox::controls
