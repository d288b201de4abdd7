// Editing the rows of a complete scrolling cursor held on the client:
// expanding a compressed block into fixed rows, inserting an all-NULL row
// and deleting the current row. The cursor built-ins and the row triggers
// use them.
#pragma once

#include <cstdint>

#include "engine/cursors/cursor_state.h"

namespace brenvox {

// Replaces a compressed current block by one of fixed rows: 1, or 0 when
// memory runs out or a row does not decode (the cursor is unchanged).
int cursor_expand_block(CursorState* cursor);
// A new row, every column NULL, at the cursor's position (after the last
// row when it stands after the rows); it becomes the current row. Null
// when memory runs out.
std::uint8_t* cursor_insert_row(CursorState* cursor);
// Removes the current row; the row after it becomes current. 1, or 0
// when memory runs out.
int cursor_delete_row(CursorState* cursor);

}  // namespace brenvox
