// Making, filling, releasing and freeing cursor states and their blocks.
#include "engine/cursors/cursor_state.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/error_codes.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/memory/memory.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/request_exchange.h"
#include "engine/wire/byte_order_conversion.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/opcodes.h"

namespace brenvox {
namespace {

// The session's $maxrows when it is set above 0, else -1 (no limit).
std::int32_t session_row_limit() {
  // A missing symbol, a NULL value or one shorter than four bytes counts as no limit, as do 0 and
  // negative numbers. This function therefore never answers 0, and the zero limit that
  // cursor_append_block handles can only be set elsewhere.
  SymbolRecord* symbol = symbol_find(true, "$maxrows");
  const ValueRecord* v = symbol ? symbol->value : nullptr;
  std::int32_t limit = -1;
  if (!v || v->is_null() || v->length() < sizeof limit) return -1;
  std::memcpy(&limit, v->data(), sizeof limit);
  return limit > 0 ? limit : -1;
}

bool is_long(TypeWord type) {
  const unsigned code = type_storage(type);
  return code == SC_LONGBIN || code == SC_LONGCHAR;
}

bool has_long_columns(const CursorState& c) {
  return std::any_of(c.columns.begin(), c.columns.end(), [](const ColumnDescriptor& d) { return is_long(d.type); });
}

void release_long_data(const std::uint8_t* descriptor) { long_ref_release(descriptor); }

// A missing neighbour means the block stands at that end of the chain, so the cursor's own end
// pointer moves instead. The block is not freed and current_block is not adjusted; both are left
// to the caller.
void unlink_block(CursorState* c, RowBlock* b) {
  if (b->previous) b->previous->next = b->next;
  else c->first_block = b->next;
  if (b->next) b->next->previous = b->previous;
  else c->last_block = b->previous;
  b->next = b->previous = nullptr;
}

// Must run while the columns still describe the rows: row_block_free looks there for long values
// to give back. That is why the release functions call this before reset.
void free_all_blocks(CursorState* c) {
  c->has_decoded_row = false;
  c->decoded_row.clear();
  while (RowBlock* b = c->first_block) {
    unlink_block(c, b);
    row_block_free(c, b);
  }
  c->current_block = nullptr;
  c->has_current_row = false;
  c->row_index = 0;
}

// Back to the state of a new cursor; the columns and the update list go
// unless kept.
void reset(CursorState* c, bool keep_columns) {
  // Blocks are not freed here, so the chain must already be empty. Handle, references, connection
  // and row length survive, which lets holders keep using the same state.
  if (!keep_columns) {
    c->columns.clear();
    c->name_hashes.reset();
    c->hidden_columns = 0;
    c->update_list.reset();
  }
  c->mode = cursor_mode::kReleased;
  c->position = cursor_position::kBeforeFirst;
  c->complete = false;
  c->current_block = nullptr;
  c->has_current_row = false;
  c->has_decoded_row = false;
  c->row_index = 0;
  c->row_number = 0;
  // Overwrites the 0 or higher that mark_complete left a moment earlier in the release functions:
  // an emptied cursor counts as unknown again.
  c->rows_received = -1;
  c->page_error = 0;
  c->row_limit = session_row_limit();
}

// Turns only the unknown count -1 into 0 and keeps a real count. The statement id is untouched, so
// a caller that still has a statement open must release it separately.
void mark_complete(CursorState* c) {
  c->complete = true;
  if (c->rows_received < 0) c->rows_received = 0;
}

// A statement whose rows will not be read any more is released later, on
// the connection's next request or when the session goes idle.
void queue_release(CursorState* c) {
  // Clearing the id afterwards makes a second call harmless, so one statement is not queued twice.
  // Without a connection the id is simply dropped.
  if (c->statement_id && c->connection) c->connection->pending_releases.push_back(c->statement_id);
  c->statement_id = 0;
}

// Clearing both fields keeps a later queue_release from reaching into the closed connection.
// Blocks and position stay, so rows already held remain in the cursor.
void detach_if_on(CursorState* cursor, const void* connection) {
  if (cursor->connection != connection) return;
  cursor->connection = nullptr;
  cursor->statement_id = 0;
  mark_complete(cursor);
}

}  // namespace

// The new state starts with no references; cursor_attach or cursor_handle_add_ref counts the first
// holder.
CursorState* cursor_new(std::uint32_t database_id, DbmsConnection* connection) {
  auto* c = new (std::nothrow) CursorState;
  if (c) c->handle = cursor_handle_new(c);
  // One path serves both failures: deleting null does nothing when the state itself could not be
  // allocated.
  if (!c || !c->handle) {
    delete c;
    value_raise(err::kOutOfMemory);
    return nullptr;
  }
  c->database_id = database_id;
  c->connection = connection;
  c->row_limit = session_row_limit();
  return c;
}

ErrorCode cursor_set_layout(CursorState* c, std::vector<ColumnDescriptor> columns, std::uint32_t row_length,
                            std::uint16_t hidden_columns) {
  if (hidden_columns > columns.size()) return err::kPageMismatch;
  for (const ColumnDescriptor& d : columns) {
    // The sum is made in 64 bits so that a large offset cannot wrap and pass the check. In a
    // 12-byte row, a 4-byte column at offset 8 ends at 12 and fits, while its NULL indicator may
    // be at 11 at most.
    const std::uint64_t data_end = std::uint64_t{d.data_offset} + type_length(d.type);
    if (type_storage(d.type) == 0 || data_end > row_length || d.null_offset >= row_length)
      return err::kPageMismatch;
  }
  c->columns = std::move(columns);
  // The hashes were made from the previous columns' names and would mislead a lookup by name.
  c->name_hashes.reset();
  c->row_length = row_length;
  c->hidden_columns = hidden_columns;
  return 0;
}

CursorState* cursor_new_local(std::vector<ColumnDescriptor> columns, std::uint32_t row_length,
                              const std::vector<std::vector<std::uint8_t>>& rows, ErrorCode* error) {
  *error = 0;
  CursorState* c = cursor_new();
  if (!c) {
    *error = err::kOutOfMemory;
    return nullptr;
  }
  c->mode = cursor_mode::kScrolling;
  *error = cursor_set_layout(c, std::move(columns), row_length, 0);
  // With no rows the loop below does not run, so no last block would ever complete the cursor.
  if (!*error && rows.empty()) mark_complete(c);
  try {
    // 70,000 rows become one block of 65,535 and one of 4,465, and only the second is marked last.
    // Each goes through cursor_receive_block like a block from the dataserver, so the session's
    // row limit cuts local results too.
    for (std::size_t at = 0; !*error && at < rows.size(); at += wire::kRowBlockMaxRows) {
      const std::size_t end = std::min(rows.size(), at + wire::kRowBlockMaxRows);
      const std::vector<std::vector<std::uint8_t>> part(rows.begin() + static_cast<std::ptrdiff_t>(at),
                                                        rows.begin() + static_cast<std::ptrdiff_t>(end));
      wire::RowBlockHeader h;
      h.last = end == rows.size();
      h.row_length = row_length;
      std::vector<std::uint8_t> block;
      *error = wire::row_block_write(h, part, wire::host_order(), block) == err::kOk
                   ? cursor_receive_block(c, block, wire::host_order())
                   : err::kPageMismatch;
    }
  } catch (const std::bad_alloc&) {
    *error = err::kOutOfMemory;
  }
  if (*error) {
    // Blocks taken in before the failure must be freed first, since cursor_state_free leaves them
    // alone. There is no connection, so nothing is queued.
    cursor_release_statement(c, true);
    cursor_state_free(c);
    return nullptr;
  }
  return c;
}

void cursor_state_free(CursorState* cursor) {
  if (!cursor) return;
  cursor_handle_free(cursor->handle);
  delete cursor;
}

RowBlock* row_block_new(std::span<const std::uint8_t> bytes, wire::ByteOrder order, std::uint32_t row_length,
                        ErrorCode* error) {
  *error = 0;
  auto* b = new (std::nothrow) RowBlock;
  // At least one byte is requested, so a null result means lack of memory even for empty input.
  auto* copy = static_cast<std::uint8_t*>(mem_alloc(std::max<std::size_t>(bytes.size(), 1)));
  if (!b || !copy) {
    delete b;
    mem_free(copy);
    *error = err::kOutOfMemory;
    return nullptr;
  }
  if (!bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  // The block ends where a description in its reply began.
  if (bytes.size() >= wire::kRowBlockHeaderBytes) wire::store_u32(copy + wire::kRowBlockDescriptionAt, 0, order);
  b->bytes = copy;
  b->size = static_cast<std::uint32_t>(bytes.size());
  try {
    // The copy is parsed rather than the caller's bytes, so the rows in the view point into memory
    // that lives as long as the block. The row length is compared only when there are rows.
    if (wire::row_block_read_reply({copy, bytes.size()}, order, b->view) != err::kOk ||
        (b->view.header.row_count > 0 && b->view.header.row_length != row_length))
      *error = err::kPageMismatch;
  } catch (const std::bad_alloc&) {
    *error = err::kOutOfMemory;
  }
  if (*error) {
    mem_free(copy);
    delete b;
    return nullptr;
  }
  b->view.description = {};  // the block stops where a description begins
  return b;
}

void row_block_free(CursorState* cursor, RowBlock* block) {
  if (!block) return;
  // Compressed rows are skipped because their columns do not lie at the fixed offsets. A null
  // cursor skips the step altogether. The block must already be out of the chain, as it is not
  // unlinked here.
  if (cursor && !block->compressed() && has_long_columns(*cursor))
    for (const auto& row : block->view.rows) release_row_long_values(*cursor, row.data(), release_long_data);
  mem_free(block->bytes);
  delete block;
}

// Takes ownership of the block, which may be freed before this returns; callers must not use it
// afterwards.
void cursor_append_block(CursorState* c, RowBlock* block) {
  if (block->view.header.last) mark_complete(c);
  // The unknown count -1 has to become 0 before the addition below, or the total would be one
  // short.
  if (c->rows_received < 0) c->rows_received = 0;
  if (c->row_limit == 0) {
    mark_complete(c);
    row_block_free(c, block);
    return;
  }
  c->rows_received += block->row_count();
  // Reaching the limit exactly also completes the cursor, with nothing cut. With a limit of 10, 8
  // rows received and a block of 5, the total is 13 and the excess 3: the block keeps 2 rows and
  // the count settles at 10.
  if (c->row_limit > 0 && c->rows_received >= c->row_limit) {
    const std::int32_t excess = c->rows_received - c->row_limit;
    // Lowered before the loop below, which starts at the new row count and so visits just the rows
    // cut off.
    block->view.header.row_count = static_cast<std::uint16_t>(block->row_count() - excess);
    // Rows cut off by the limit give their long values back.
    if (!block->compressed() && has_long_columns(*c))
      for (std::size_t i = block->row_count(); i < block->view.rows.size(); ++i)
        release_row_long_values(*c, block->view.rows[i].data(), release_long_data);
    block->view.rows.resize(block->row_count());
    c->rows_received = c->row_limit;
    c->complete = true;
  }
  block->next = nullptr;
  block->previous = c->last_block;
  if (c->last_block) c->last_block->next = block;
  else c->first_block = block;
  c->last_block = block;
}

bool cursor_rows_to_host(const CursorState* c, std::span<std::uint8_t> rows) {
  // Local rows and those from a peer of our own byte order need no conversion.
  if (!c->connection || !c->connection->swap_bytes) return true;
  return wire::convert_rows(rows, c->row_length, c->columns,
                            wire::PeerOrderCodec(wire::PeerOrderCodec::Direction::to_host));
}

// Everything that can refuse the block comes before the first change to the cursor. A block
// without rows is not linked, but its header still updates the statement id and can complete the
// cursor.
ErrorCode cursor_receive_block(CursorState* c, std::span<const std::uint8_t> bytes, wire::ByteOrder order) {
  wire::RowBlockHeader header;
  if (!wire::row_block_read_header(bytes, order, header)) return err::kPageMismatch;
  RowBlock* block = nullptr;
  if (header.row_count > 0) {
    ErrorCode error = 0;
    block = row_block_new(bytes, order, c->row_length, &error);
    if (!block) return error;
    // Encoded rows are converted as each is decoded.
    if (!block->compressed() &&
        !cursor_rows_to_host(c, {block->bytes + wire::kRowBlockHeaderBytes,
                                 std::size_t{block->row_count()} * c->row_length})) {
      // The null cursor keeps row_block_free from reading long-value descriptors in rows whose
      // conversion did not finish.
      row_block_free(nullptr, block);
      return err::kPageMismatch;
    }
  }
  // Stored before the block is appended, because the row limit may complete the cursor there and
  // the id is then queued below. After a last block the id is 0 and nothing is queued.
  c->statement_id = header.last ? 0 : header.statement_id;
  if (block) cursor_append_block(c, block);
  else if (header.last) mark_complete(c);
  if (c->complete) queue_release(c);
  return 0;
}

void cursor_publish_row_count(const CursorState* c) {
  SymbolRecord* symbol = symbol_find(true, "$rowcnt");
  ValueRecord* v = symbol ? symbol->value : nullptr;  // in place: read-only to programs
  if (!v || v->length() < sizeof c->rows_received) return;
  v->null = c->rows_received < 0 ? 1 : 0;
  // An unknown count is stored as 0 beneath the NULL flag, so -1 never reaches the symbol's data.
  const std::int32_t count = std::max(c->rows_received, 0);
  std::memcpy(v->data(), &count, sizeof count);
}

void cursor_publish_column_count(const CursorState* c) {
  SymbolRecord* symbol = symbol_find(true, "$colcnt");
  ValueRecord* v = symbol ? symbol->value : nullptr;  // in place: read-only to programs
  const std::int32_t count = c->visible_columns();
  if (!v || v->length() < sizeof count) return;
  std::memcpy(v->data(), &count, sizeof count);
  v->null = 0;
}

void cursor_mark_complete(CursorState* c) { mark_complete(c); }

// The cursor is marked complete even when no statement was open, so each path ends in the same
// state.
void cursor_release_server_statement(CursorState* c, bool queue) {
  if (c->statement_id) {
    if (queue) queue_release(c);
    else request_deselect(c->connection, c->statement_id);
    c->statement_id = 0;
  } else {
    // No server list is ever pending here: lookup mode is not built.
    c->list_pending = false;
  }
  mark_complete(c);
}

void cursor_release_rows(CursorState* c) {
  cursor_release_server_statement(c, true);
  free_all_blocks(c);
  reset(c, true);
}

void cursor_release_statement(CursorState* c, bool queue) {
  cursor_release_server_statement(c, queue);
  // The blocks go before reset clears the columns, which are needed to find their long values.
  free_all_blocks(c);
  reset(c, false);
}

void cursor_drop_reference(CursorState* c, bool queue) {
  if (!c) return;
  // Counts of 0 and 1 both lead to freeing, so a state that never got a holder can be dropped this
  // way too. A count of 2 just falls to 1.
  if (c->reference_count > 1) {
    --c->reference_count;
    return;
  }
  cursor_release_server_statement(c, queue);
  free_all_blocks(c);
  cursor_state_free(c);
}

void cursor_close(SymbolRecord* holder, bool queue) {
  if (!holder) return;
  CursorState* c = cursor_from_handle(holder->cursor);
  // The holder is cleared before the reference is dropped, so it never names a state that has been
  // freed.
  holder->cursor = 0;
  holder->cursor_mode = 0;
  cursor_drop_reference(c, queue);
}

void cursor_attach(SymbolRecord* holder, CursorState* cursor) {
  // An older handle would be overwritten here without its reference being dropped, and that state
  // could then never reach its last release. The holder's cursor_mode is left for the caller to
  // set.
  holder->cursor = cursor->handle;
  ++cursor->reference_count;
}

void cursor_handle_add_ref(std::uint32_t handle) {
  if (CursorState* c = cursor_from_handle(handle)) ++c->reference_count;
}

// The release is queued, so dropping a CURSOR value sends no request at that moment.
void cursor_handle_drop_ref(std::uint32_t handle) { cursor_drop_reference(cursor_from_handle(handle), true); }

void release_row_long_values(const CursorState& cursor, const std::uint8_t* row,
                             void (*routine)(const std::uint8_t* descriptor)) {
  // Hidden columns are visited as well. The row must be in the fixed layout, as the offsets are
  // applied to it directly; a nonzero indicator byte means NULL, and that column's data is not
  // touched.
  for (const ColumnDescriptor& d : cursor.columns)
    if (is_long(d.type) && row[d.null_offset] == 0) routine(row + d.data_offset);
}

void cursors_detach_connection(const DbmsConnection* connection) {
  // The walk hands every cursor to detach_if_on, which compares the connection pointer and leaves
  // cursors of other connections unchanged.
  cursor_handles_walk(detach_if_on, connection);
}

}  // namespace brenvox
