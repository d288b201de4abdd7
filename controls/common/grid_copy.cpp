// Copying a grid to the clipboard on Ctrl with a key (see grid_copy.h).
#include "controls/common/grid_copy.h"

#include <string>

#include "platform/forms/keys.h"

namespace brenvox::controls {

void grid_key_down_copy(forms::Grid& grid, int key_code, int shift, Clipboard& clipboard) {
  if ((shift & forms::kCtrlMask) == 0 || key_code == forms::vk::kControl) return;
  clipboard.clear();
  std::string text;
  for (int row = 0; row < grid.rows(); ++row) {
    for (int col = 0; col < grid.cols(); ++col) {
      // Through the current cell, as the grid's own users see it move.
      grid.set_row(row);
      grid.set_col(col);
      text += grid.text();
      text += '\t';
    }
    text += '\n';
  }
  clipboard.set_text(text);
}

}  // namespace brenvox::controls
