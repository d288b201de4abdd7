// Ctrl with any key in a grid copies the whole grid, headings included, to
// the clipboard as text: cells each followed by a tab, rows each ended by a
// line feed (no carriage return), as spreadsheets paste it.
#pragma once

#include "platform/clipboard/clipboard.h"
#include "platform/forms/grid.h"

namespace brenvox::controls {

// The grid's key-down handling: with the Ctrl bit of shift set and a key
// other than Ctrl itself, puts the grid's text on the clipboard. Walking
// the cells leaves the grid's current cell on the last one.
void grid_key_down_copy(forms::Grid& grid, int key_code, int shift, Clipboard& clipboard);

}  // namespace brenvox::controls
