// Local cursor editing. Edited blocks hold fixed rows; a compressed block is
// expanded first. A block's rows are found again from its bytes after every
// change, since growing may move them.
#include "engine/cursors/cursor_editing.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/memory/memory.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

// Every byte of a new row is 1, so every NULL indicator says NULL.
constexpr std::uint8_t kNewRowFill = 1;

// Rows lie back to back after the header, so index 2 with rows of 40 bytes starts 80 bytes past
// it. This holds only for fixed rows, the index is not checked, and the pointer goes stale once
// the block's bytes are replaced.
std::uint8_t* row_at(RowBlock* b, std::uint32_t row_length, std::uint32_t index) {
  return b->bytes + wire::kRowBlockHeaderBytes + std::size_t{index} * row_length;
}

// Makes the view describe count fixed rows of row_length bytes in the
// block's bytes, and writes the header to match.
void refresh_fixed_rows(RowBlock* b, std::uint16_t count, std::uint32_t row_length) {
  wire::RowBlockHeader& h = b->view.header;
  h.row_count = count;
  h.compressed = false;
  h.row_length = row_length;
  wire::row_block_write_header(h, wire::host_order(), {b->bytes, wire::kRowBlockHeaderBytes});
  // Growing the list can throw std::bad_alloc; shrinking it cannot, which cursor_delete_row relies
  // on.
  b->view.rows.resize(count);
  for (std::uint32_t i = 0; i < count; ++i) b->view.rows[i] = {row_at(b, row_length, i), row_length};
}

// A local block holding one new row.
RowBlock* new_local_block(std::uint32_t row_length) {
  auto* b = new (std::nothrow) RowBlock;
  const std::size_t size = wire::kRowBlockHeaderBytes + row_length;
  auto* bytes = static_cast<std::uint8_t*>(mem_calloc(1, size));
  // Both allocations are tested together, so that whichever one succeeded is given back when the
  // other failed.
  if (!b || !bytes) {
    delete b;
    mem_free(bytes);
    return nullptr;
  }
  b->bytes = bytes;
  b->size = static_cast<std::uint32_t>(size);
  // Set before refresh_fixed_rows, which writes this header into the bytes as well.
  b->view.header.last = true;
  try {
    refresh_fixed_rows(b, 1, row_length);
  } catch (const std::bad_alloc&) {
    mem_free(bytes);
    delete b;
    return nullptr;
  }
  return b;
}

void release_long_data(const std::uint8_t* descriptor) { long_ref_release(descriptor); }

// Leaves position and row_number to the caller. A null block means no current row; the decoded
// copy is dropped because it belonged to the row being left.
void make_current(CursorState* c, RowBlock* b, std::uint16_t index) {
  c->has_decoded_row = false;
  c->current_block = b;
  c->row_index = index;
  c->has_current_row = b != nullptr;
}

}  // namespace

// Decodes every row into a separate buffer and swaps it in only when all have succeeded, so a row
// that fails to decode leaves the old bytes in use. A missing or already fixed block counts as
// success.
int cursor_expand_block(CursorState* c) {
  RowBlock* b = c->current_block;
  if (!b || !b->compressed()) return 1;
  const std::uint16_t count = b->row_count();
  const std::size_t size = wire::kRowBlockHeaderBytes + std::size_t{count} * c->row_length;
  auto* bytes = static_cast<std::uint8_t*>(mem_alloc(size));
  if (!bytes) return 0;
  try {
    std::vector<std::uint8_t> row;
    for (std::uint16_t i = 0; i < count; ++i) {
      // Rows are put in host byte order here, because cursor_current_row hands out fixed rows as
      // they stand and converts only those it decodes itself.
      if (wire::row_block_decode_row(b->view, i, row) != err::kOk || !cursor_rows_to_host(c, row)) {
        mem_free(bytes);
        return 0;
      }
      std::memcpy(bytes + wire::kRowBlockHeaderBytes + std::size_t{i} * c->row_length, row.data(), c->row_length);
    }
    std::memcpy(bytes, b->bytes, wire::kRowBlockHeaderBytes);
    mem_free(b->bytes);
    b->bytes = bytes;
    b->size = static_cast<std::uint32_t>(size);
    refresh_fixed_rows(b, count, c->row_length);
  } catch (const std::bad_alloc&) {
    // After the swap the buffer belongs to the block and must not be freed here; before it,
    // nothing else owns the buffer.
    if (b->bytes != bytes) mem_free(bytes);
    return 0;
  }
  c->has_decoded_row = false;
  return 1;
}

// The new row takes the place of the current one, which moves up with the rows behind it, so
// row_number stays as it is. The returned pointer lasts until the block's bytes are next replaced
// or its rows shifted.
std::uint8_t* cursor_insert_row(CursorState* c) {
  const std::uint32_t length = c->row_length;
  if (!c->first_block) {
    RowBlock* b = new_local_block(length);
    if (!b) return nullptr;
    c->first_block = c->last_block = b;
    make_current(c, b, 0);
    c->position = cursor_position::kOnRow;
    c->row_number = 1;
    c->rows_received = 1;
    std::memset(row_at(b, length, 0), kNewRowFill, length);
    return row_at(b, length, 0);
  }
  // Moving to the first row makes the new row go in ahead of it, as row 1.
  if (c->position == cursor_position::kBeforeFirst) {
    cursor_first(c);
  } else if (c->position == cursor_position::kAfterLast) {
    // With three rows in the last block, cursor_last gives index 2 and the step makes it 3, one
    // past the end, where the move below has no rows to shift.
    cursor_last(c);
    ++c->row_index;  // the new row follows the last one
    ++c->row_number;
  }
  if (!c->current_block || !cursor_expand_block(c)) return nullptr;
  RowBlock* b = c->current_block;
  const std::uint16_t count = b->row_count();
  if (count == wire::kRowBlockMaxRows) return nullptr;  // the block's row count is 16 bits
  void* grown = b->bytes;
  if (!mem_grow(&grown, b->size, length)) return nullptr;
  b->bytes = static_cast<std::uint8_t*>(grown);
  b->size += length;
  const std::uint16_t at = c->row_index;
  // With 5 rows and the new one at index 2, rows 2 to 4 move to 3 to 5. The ranges overlap, hence
  // memmove.
  std::memmove(row_at(b, length, at + 1u), row_at(b, length, at), static_cast<std::size_t>(count - at) * length);
  try {
    refresh_fixed_rows(b, static_cast<std::uint16_t>(count + 1), length);
  } catch (const std::bad_alloc&) {
    std::memmove(row_at(b, length, at), row_at(b, length, at + 1u), static_cast<std::size_t>(count - at) * length);
    return nullptr;
  }
  std::memset(row_at(b, length, at), kNewRowFill, length);
  make_current(c, b, at);
  c->position = cursor_position::kOnRow;
  c->rows_received = (c->rows_received < 0 ? 0 : c->rows_received) + 1;
  return row_at(b, length, at);
}

int cursor_delete_row(CursorState* c) {
  RowBlock* b = c->current_block;
  if (!b || !c->has_current_row) return 1;
  // Taken before anything changes, since the count is lowered further down.
  const bool was_last_row = c->row_number == c->rows_received;
  // A block losing its only row is unlinked whole and need not be expanded. When it was the only
  // block, both chain ends become null and the next insert starts a new chain.
  if (b->row_count() == 1) {
    RowBlock* next = b->next;
    if (b->previous) b->previous->next = b->next;
    else c->first_block = b->next;
    if (b->next) b->next->previous = b->previous;
    else c->last_block = b->previous;
    row_block_free(c, b);
    make_current(c, next, 0);
  } else {
    if (!cursor_expand_block(c)) return 0;
    const std::uint32_t length = c->row_length;
    const std::uint16_t at = c->row_index, count = b->row_count();
    // The row's long values are released before the move below overwrites the descriptors that
    // refer to them.
    release_row_long_values(*c, row_at(b, length, at), release_long_data);
    std::memmove(row_at(b, length, at), row_at(b, length, at + 1u), static_cast<std::size_t>(count - at - 1) * length);
    refresh_fixed_rows(b, static_cast<std::uint16_t>(count - 1), length);  // shrinks: no allocation
    // The following row has slid into the same index, or is the first of the next block. Either
    // way it takes over the deleted row's number.
    if (at < count - 1) make_current(c, b, at);
    else make_current(c, b->next, 0);
  }
  --c->rows_received;
  // Deleting row 3 of 3 leaves rows_received at 2 and row_number at 3, one past the last row, just
  // as cursor_next leaves it when it runs off the end.
  if (was_last_row) {
    make_current(c, nullptr, 0);
    c->position = cursor_position::kAfterLast;
  }
  return 1;
}

}  // namespace brenvox
