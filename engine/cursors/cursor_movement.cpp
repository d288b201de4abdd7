// Cursor movement within and across row blocks.
#include "engine/cursors/cursor_movement.h"

#include <algorithm>
#include <new>

#include "engine/base/error_codes.h"

namespace brenvox {
namespace {

using cursor_position::kAfterLast;
using cursor_position::kBeforeFirst;
using cursor_position::kOnRow;

// decoded_row caches a single row, that of the current block and index. Any change of either must
// come through here, or cursor_current_row would return the bytes of the row left behind.
void forget_decoded_row(CursorState* c) { c->has_decoded_row = false; }

// Leaves row_number to the caller; the index must lie within the block.
void set_current(CursorState* c, RowBlock* block, std::uint16_t index) {
  forget_decoded_row(c);
  c->current_block = block;
  c->row_index = index;
  c->has_current_row = true;
  c->position = kOnRow;
}

void clear_current(CursorState* c) {
  forget_decoded_row(c);
  c->current_block = nullptr;
  c->has_current_row = false;
  c->row_index = 0;
}

// Callers set row_number themselves, to one past the last row, which is 1 for an empty rowset.
void move_after_last(CursorState* c) {
  clear_current(c);
  c->position = kAfterLast;
}

// The first block of a forward-only cursor, once earlier blocks are freed,
// starts after the rows passed so far.
std::int32_t rows_before_first_block(const CursorState* c) {
  if (c->mode == cursor_mode::kScrolling || c->position == kBeforeFirst) return 0;
  if (c->current_block == c->first_block && c->current_block) {
    // cursor_next can leave the index one past the block's end, so it is held to the last row. On
    // row 12 at index 1, 12 - 1 - 1 gives 10 rows before the block.
    const std::int32_t index = std::min<std::int32_t>(c->row_index, c->current_block->row_count() - 1);
    return c->row_number - index - 1;
  }
  return c->row_number;
}

// A scrolling cursor whose block was passed while more rows were awaited
// still stands on that block's last row.
void settle_on_last_row_of_block(CursorState* c) {
  // With a block of four rows, cursor_next from row 4 leaves index 4 and number 4 while it waits
  // for rows. This puts the index back to 3, so that a step back lands on row 3.
  RowBlock* b = c->current_block;
  if (b && !c->has_current_row && b->row_count() > 0 && c->row_index >= b->row_count()) {
    c->row_index = static_cast<std::uint16_t>(b->row_count() - 1);
    c->has_current_row = true;
  }
}

// Frees the block just passed by a forward-only cursor: it is the chain's
// first block.
void drop_passed_block(CursorState* c, RowBlock* passed) {
  c->first_block = passed->next;
  if (c->first_block) c->first_block->previous = nullptr;
  else c->last_block = nullptr;
  // The cursor lets go of the block before it is freed, so current_block never points at freed
  // memory.
  clear_current(c);
  row_block_free(c, passed);
}

}  // namespace

// When it answers kMoveNeedRows the position and row_number are unchanged, so the same call can be
// repeated once another block has been linked in.
MoveResult cursor_next_block(CursorState* c) {
  if (c->position == kAfterLast) return kMoveAfterLast;
  // The second condition is a forward-only cursor that has freed its passed block and waited:
  // row_number is still that of the last row passed, so the new block starts one higher.
  if (c->position == kBeforeFirst || !c->current_block) {
    const std::int32_t number = c->position == kBeforeFirst ? 1 : c->row_number + 1;
    if (c->first_block) {
      set_current(c, c->first_block, 0);
      c->row_number = number;
      return kMoveOnRow;
    }
    if (!c->complete) return kMoveNeedRows;
    c->row_number = number;
    move_after_last(c);
    return kMoveAfterLast;
  }
  RowBlock* passed = c->current_block;
  // Read first, because dropping the passed block frees it.
  RowBlock* next = passed->next;
  if (c->mode != cursor_mode::kScrolling) drop_passed_block(c, passed);
  if (next) {
    set_current(c, next, 0);
    // cursor_next arrives here with row_number still at the passed block's last row, so a single
    // step gives the number of the next block's first row.
    ++c->row_number;
    return kMoveOnRow;
  }
  if (!c->complete) return kMoveNeedRows;
  ++c->row_number;
  move_after_last(c);
  return kMoveAfterLast;
}

MoveResult cursor_next(CursorState* c) {
  if (!c->has_current_row) return cursor_next_block(c);
  forget_decoded_row(c);
  ++c->row_index;
  if (c->row_index >= c->current_block->row_count()) {
    // row_number is not raised on this path; cursor_next_block does that once it knows there is a
    // row or an end.
    c->has_current_row = false;
    return cursor_next_block(c);
  }
  ++c->row_number;
  return kMoveOnRow;
}

MoveResult cursor_previous_block(CursorState* c) {
  if (c->position == kBeforeFirst) return kMoveBeforeFirst;
  // Right for both ways in: from the first row of a block to the last row of the one before, and
  // from after the end, where 11 becomes 10 for ten rows.
  --c->row_number;
  RowBlock* b = c->position == kAfterLast ? c->last_block : (c->current_block ? c->current_block->previous : nullptr);
  if (!b) {
    clear_current(c);
    c->position = kBeforeFirst;
    c->row_number = 0;
    return kMoveBeforeFirst;
  }
  set_current(c, b, static_cast<std::uint16_t>(b->row_count() - 1));
  return kMoveOnRow;
}

MoveResult cursor_previous(CursorState* c) {
  settle_on_last_row_of_block(c);
  // Index 0 has no earlier row in this block, so the step goes to the last row of the previous
  // block, or before the first row when there is none.
  if (!c->has_current_row || c->row_index == 0) {
    c->has_current_row = false;
    return cursor_previous_block(c);
  }
  forget_decoded_row(c);
  --c->row_number;
  --c->row_index;
  return kMoveOnRow;
}

MoveResult cursor_first(CursorState* c) {
  if (c->position == kBeforeFirst) return cursor_next_block(c);
  if (c->mode == cursor_mode::kScrolling) {
    if (!c->first_block) {
      if (!c->complete) return kMoveNeedRows;
      c->row_number = 1;
      move_after_last(c);
      return kMoveAfterLast;
    }
    // Already there, so a decoded copy of the row stays usable.
    if (c->row_number == 1 && c->has_current_row) return kMoveOnRow;
    set_current(c, c->first_block, 0);
    c->row_number = 1;
    return kMoveOnRow;
  }
  if (c->position == kAfterLast) return kMoveAfterLast;
  // A forward-only cursor cannot return to rows it has passed, so the row it stands on counts as
  // its first.
  if (c->current_block && c->has_current_row) return kMoveOnRow;
  if (c->first_block) {
    // Worked out before set_current, since it reads the block and index that set_current replaces.
    c->row_number = rows_before_first_block(c) + 1;
    set_current(c, c->first_block, 0);
    return kMoveOnRow;
  }
  if (!c->complete) return kMoveNeedRows;
  move_after_last(c);
  return kMoveAfterLast;
}

MoveResult cursor_last(CursorState* c) {
  // Until the rowset is complete, the last block held need not be the last one, nor rows_received
  // the total.
  if (!c->complete) return kMoveNeedRows;
  if (!c->last_block) {
    c->row_number = 1;
    move_after_last(c);
    return kMoveAfterLast;
  }
  if (c->position == kOnRow && c->has_current_row && c->row_number == c->rows_received) return kMoveOnRow;
  set_current(c, c->last_block, static_cast<std::uint16_t>(c->last_block->row_count() - 1));
  c->row_number = c->rows_received;
  return kMoveOnRow;
}

MoveResult cursor_absolute(CursorState* c, std::int32_t n) {
  // The number alone decides here: 0 is before the first row, and one past a known count is after
  // the last.
  if (n == c->row_number) {
    if (n <= 0) return kMoveBeforeFirst;
    if (c->rows_received < 0) return kMoveOnRow;
    return n > c->rows_received ? kMoveAfterLast : kMoveOnRow;
  }
  // Any target past the end stops just after the last row: with ten rows, 15 gives number 11.
  if (n > 0 && c->rows_received >= 0 && n > c->rows_received) {
    if (c->position == kAfterLast) return kMoveAfterLast;
    const MoveResult last = cursor_last(c);
    return last == kMoveOnRow ? cursor_next(c) : last;
  }
  if (n > 0) {
    forget_decoded_row(c);
    RowBlock* b = c->first_block;
    std::int32_t before = rows_before_first_block(c);
    // A target at or past the current row is searched from the current block on. On row 12 at
    // index 1, 10 rows come before the block, so row 14 is index 14 - 10 - 1 = 3.
    if (n >= c->row_number && c->current_block) {
      b = c->current_block;
      const std::int32_t index = std::min<std::int32_t>(c->row_index, b->row_count() - 1);
      before = c->row_number - index - 1;
    }
    if (n <= before) return kMoveOutside;  // rows a forward-only cursor has passed
    for (; b; b = b->next) {
      if (n <= before + b->row_count()) {
        set_current(c, b, static_cast<std::uint16_t>(n - before - 1));
        c->row_number = n;
        return kMoveOnRow;
      }
      before += b->row_count();
    }
    // The target lies past the rows held. The cursor has not moved, so the call can be repeated
    // when more rows arrive.
    return c->complete ? kMoveOutside : kMoveNeedRows;
  }
  if (c->position == kBeforeFirst) return kMoveBeforeFirst;
  if (c->mode != cursor_mode::kScrolling) return kMoveOnRow;
  clear_current(c);
  c->row_number = 0;
  c->position = kBeforeFirst;
  return kMoveBeforeFirst;
}

// The row stays owned by the cursor: the pointer leads into the block's bytes or into decoded_row,
// which the next decoded row overwrites.
const std::uint8_t* cursor_current_row(CursorState* c, ErrorCode* error) {
  *error = 0;
  if (c->position != kOnRow || !c->has_current_row || !c->current_block) {
    *error = c->position == kAfterLast ? err::kFetchBeyondLast : err::kNoFetchYet;
    return nullptr;
  }
  RowBlock* b = c->current_block;
  if (!b->compressed()) return b->view.rows[c->row_index].data();
  if (c->has_decoded_row) return c->decoded_row.data();
  try {
    if (wire::row_block_decode_row(b->view, c->row_index, c->decoded_row) != err::kOk ||
        !cursor_rows_to_host(c, c->decoded_row)) {
      *error = err::kRowSizeExceeded;
      return nullptr;
    }
  } catch (const std::bad_alloc&) {
    *error = err::kOutOfMemory;
    return nullptr;
  }
  // Set only after decoding and conversion both succeed, so a failed row is tried again and never
  // served from the cache.
  c->has_decoded_row = true;
  return c->decoded_row.data();
}

}  // namespace brenvox
