// Moving through a cursor's rows and reading the current one. Every move
// answers a MoveResult; kMoveNeedRows asks the caller to obtain another
// block (a page fetch) and move again. Forward-only cursors free a block
// once it is passed; scrolling cursors keep them all.
#pragma once

#include <cstdint>

#include "engine/cursors/cursor_state.h"

namespace brenvox {

MoveResult cursor_next(CursorState* cursor);
MoveResult cursor_previous(CursorState* cursor);
MoveResult cursor_first(CursorState* cursor);
MoveResult cursor_last(CursorState* cursor);
// To row n (1-based); 0 or less goes before the first row of a scrolling
// cursor and leaves other cursors where they are.
MoveResult cursor_absolute(CursorState* cursor, std::int32_t n);
// The steps of cursor_next and cursor_previous across block borders.
MoveResult cursor_next_block(CursorState* cursor);
MoveResult cursor_previous_block(CursorState* cursor);

// The current row, row_length bytes in the fixed layout (a compressed row
// is decoded once and kept until the cursor moves); null with the code in
// *error: -10021 / -10022 without a current row, -12660 for a row that does
// not decode, -10112.
const std::uint8_t* cursor_current_row(CursorState* cursor, ErrorCode* error);

}  // namespace brenvox
