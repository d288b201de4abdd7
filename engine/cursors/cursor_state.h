// Cursor states: the rows of one result held on the client. A CursorState
// keeps the column layout of its rows, the chain of row blocks received from
// the dataserver (or built locally), the current position and the count of
// rows received. Forward-only cursors free each block once it is passed;
// scrolling cursors keep every block. A state is shared by its holders
// (cursor symbols, CURSOR values, API cursors) and counts them; programs
// hold it through a 32-bit handle (cursor_handles.h). Everything here runs
// on the session's own thread under the busy flag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/wire/row_block.h"
#include "engine/wire/row_layout.h"

namespace brenvox {

struct DbmsConnection;
struct SymbolRecord;

namespace cursor_mode {
constexpr std::uint8_t kReleased = 0, kForwardOnly = 1, kScrolling = 2;
}  // namespace cursor_mode

namespace cursor_position {
constexpr std::uint8_t kBeforeFirst = 1, kOnRow = 2, kAfterLast = 3;
}  // namespace cursor_position

// What a movement answers.
enum MoveResult : int {
  kMoveOnRow = 0,
  kMoveNeedRows = 1,     // the caller must obtain another block and try again
  kMoveAfterLast = 2,
  kMoveBeforeFirst = 3,
  kMoveOutside = 4,      // the row lies outside the rows held (cursor_absolute only)
};

// Without a fetch reply size in the cursor description, further blocks are
// asked for with this reply size.
constexpr std::uint32_t kDefaultFetchReplySize = 45560;

// One block of rows: its bytes (header and rows) in engine memory, and the
// rows found in them when it was taken in. The view's header is the block's
// state from then on (the row limit may lower its row count).
struct RowBlock {
  RowBlock* next = nullptr;
  RowBlock* previous = nullptr;
  std::uint8_t* bytes = nullptr;
  std::uint32_t size = 0;
  wire::RowBlockView view;

  std::uint16_t row_count() const { return view.header.row_count; }
  bool compressed() const { return view.header.compressed; }
};

// What SELECT ... FOR UPDATE attaches to its cursor.
struct UpdateList {
  std::uint32_t database = 0;             // the table's database number on the dataserver
  std::uint32_t table = 0;                // the table's object key
  std::vector<std::uint16_t> updatable;   // UPDATE OF column positions; empty: every column
  std::vector<std::uint16_t> key;         // 0-based places of the primary-key columns in the row
  std::vector<std::uint16_t> columns;     // column position of each selected column
};

struct CursorState {
  std::uint32_t handle = 0;        // the handle programs hold it by (cursor_handles.h)
  std::uint32_t database_id = 0;   // the dataserver's number of the statement's database
  DbmsConnection* connection = nullptr;
  std::uint32_t statement_id = 0;  // kept in the dataserver's byte order; 0 for none
  std::uint32_t fetch_reply_size = kDefaultFetchReplySize;
  std::uint32_t row_length = 0;
  std::uint32_t reference_count = 0;  // holders; wide so that it never wraps
  bool list_pending = false;       // filled by a server-list statement, not by a server statement
  std::uint16_t hidden_columns = 0;
  std::vector<ColumnDescriptor> columns;  // hidden ones at the end
  // The visible columns' case-free name hashes, from the compile or made
  // on the first lookup by name, dropped with the columns: a lookup
  // compares names only where the hashes agree.
  mutable std::shared_ptr<const std::vector<std::uint32_t>> name_hashes;
  std::unique_ptr<UpdateList> update_list;
  std::uint8_t mode = cursor_mode::kReleased;
  std::uint8_t position = cursor_position::kBeforeFirst;
  bool complete = false;
  RowBlock* current_block = nullptr;
  bool has_current_row = false;
  // The current row of a compressed block, decoded, while has_decoded_row.
  std::vector<std::uint8_t> decoded_row;
  bool has_decoded_row = false;
  std::uint16_t row_index = 0;
  std::int32_t row_number = 0;      // 1-based; 0 before the first row
  std::int32_t rows_received = -1;  // -1 while unknown
  std::int32_t row_limit = -1;      // -1 for none
  RowBlock* first_block = nullptr;
  RowBlock* last_block = nullptr;
  // The error of a page fetch that failed, 0 for none: the cursor asks for
  // no page again, and each statement that needs its rows fails with it.
  ErrorCode page_error = 0;

  std::uint16_t column_count() const { return static_cast<std::uint16_t>(columns.size()); }
  std::uint16_t visible_columns() const { return static_cast<std::uint16_t>(columns.size() - hidden_columns); }
};

// A new state with a handle: mode released, before the first row, rows
// received unknown, the row limit from $maxrows. database_id and connection
// name where further rows come from (0 and null for a local result). Null
// after raising -10112.
CursorState* cursor_new(std::uint32_t database_id = 0, DbmsConnection* connection = nullptr);

// Gives the cursor its columns (hidden ones last) and row length. Every
// column's data and NULL indicator must lie inside the row and its type
// must name a storage: else -12569 and the cursor is unchanged.
ErrorCode cursor_set_layout(CursorState* cursor, std::vector<ColumnDescriptor> columns, std::uint32_t row_length,
                            std::uint16_t hidden_columns);

// A complete scrolling cursor over rows built on the client (each
// row_length bytes, in blocks of at most 65,535 rows); no holder yet. Null
// with the code in *error for columns outside the row or without memory.
CursorState* cursor_new_local(std::vector<ColumnDescriptor> columns, std::uint32_t row_length,
                              const std::vector<std::vector<std::uint8_t>>& rows, ErrorCode* error);

// Frees the state and its handle, its columns and update list; the blocks
// are not touched (cursor_release_rows frees them first).
void cursor_state_free(CursorState* cursor);

// A block of the given bytes (header and rows, copied into engine memory),
// read in the given byte order: null with the code in *error for bytes that
// do not form a block whose rows agree with row_length, or without memory.
RowBlock* row_block_new(std::span<const std::uint8_t> bytes, wire::ByteOrder order, std::uint32_t row_length,
                        ErrorCode* error);
void row_block_free(CursorState* cursor, RowBlock* block);

// Links a block at the end of the chain and applies the row limit; a limit
// of 0 frees the block instead.
void cursor_append_block(CursorState* cursor, RowBlock* block);

// Takes a block received from the dataserver (the bytes of the reply up to
// its cursor description) into the cursor. 0, or the code that refuses the
// block (-12569 for rows that disagree with the cursor, -10112); a refused
// block leaves the cursor as it was.
// Converts fixed rows from a peer of the other byte order to ours; false
// when a column does not fit the row.
bool cursor_rows_to_host(const CursorState* cursor, std::span<std::uint8_t> rows);

ErrorCode cursor_receive_block(CursorState* cursor, std::span<const std::uint8_t> block, wire::ByteOrder order);

// Sets $rowcnt: NULL while rows received is unknown, else rows received.
void cursor_publish_row_count(const CursorState* cursor);
// Sets $colcnt to the number of visible columns.
void cursor_publish_column_count(const CursorState* cursor);
// Marks the cursor as holding all its rows (rows received at least 0).
void cursor_mark_complete(CursorState* cursor);

// Ends the dataserver side: the statement is released (queued, or sent at
// once with queue false) or a pending server list let go; the cursor is
// then complete and rows received at least 0.
void cursor_release_server_statement(CursorState* cursor, bool queue);
// Ends the dataserver side (queued), frees every block and goes back before
// the first row; columns and update list stay.
void cursor_release_rows(CursorState* cursor);
// Ends the dataserver side and frees blocks, columns and update list,
// leaving an empty state for reuse.
void cursor_release_statement(CursorState* cursor, bool queue);

// Drops one reference; at the last, ends the dataserver side (queued or
// not), frees the rows and the state.
void cursor_drop_reference(CursorState* cursor, bool queue);
// Drops the holder's reference and detaches the holder (its cursor and
// mode cleared).
void cursor_close(SymbolRecord* holder, bool queue);

// Makes the state the holder's cursor: one more reference, the holder's
// handle set. The holder must have no cursor (cursor_close it first).
void cursor_attach(SymbolRecord* holder, CursorState* cursor);
// The reference counting of CURSOR values, by handle; an unknown handle
// does nothing.
void cursor_handle_add_ref(std::uint32_t handle);
void cursor_handle_drop_ref(std::uint32_t handle);

// Calls routine on the data of every non-NULL long value of the row.
void release_row_long_values(const CursorState& cursor, const std::uint8_t* row,
                             void (*routine)(const std::uint8_t* descriptor));

// Cursors on a connection that closes forget it: no statement to release,
// no further rows, every row held counted as received.
void cursors_detach_connection(const DbmsConnection* connection);

}  // namespace brenvox
