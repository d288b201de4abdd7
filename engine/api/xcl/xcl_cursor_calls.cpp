// Taking, releasing and describing API cursors, and their position.
#include <cstddef>
#include <cstring>

#include "engine/api/xcl/xcl_calls.h"
#include "engine/api/xcl/xcl_session.h"
#include "engine/base/error_codes.h"
#include "engine/cursors/api_cursors.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/interp/raise.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/display_width.h"

namespace brenvox {

// The records are a binary interface: their offsets are fixed.
static_assert(sizeof(XclTypeDescriptor) == 16 && offsetof(XclTypeDescriptor, scale) == 6);
static_assert(sizeof(XclColumnType) == 10 && offsetof(XclColumnType, logical_length) == 8);
// From offset 41 the three texts lie 32 bytes apart, at 73 and 105; resizing one moves those after
// it and stops the build.
static_assert(offsetof(XclColumnDescription, display_width) == 36 && offsetof(XclColumnDescription, text1) == 41 &&
              offsetof(XclColumnDescription, text2) == 73 && offsetof(XclColumnDescription, text3) == 105);
static_assert(offsetof(XclCursorDescription, rows) == 32 && offsetof(XclCursorDescription, columns) == 36 &&
              offsetof(XclCursorDescription, mode) == 40);

namespace {

// Stands in when the caller passes a null name.
constexpr char kCurrentCursor[] = "$cursor";
constexpr std::uint8_t kUnusedDescriptionByte = 0xFF;
constexpr std::size_t kReservedBytes = 3;

// A run-time error of the session, as a program's would be, for CLGetErr.
std::int16_t session_error(SessionRecord* s, ErrorCode code, const char* name) {
  set_error_full(code, 0, 0, kOriginClient, name, nullptr, nullptr);
  // With detailed set, session_for leaves api.code and api.code2 standing at the next call; a
  // failure recorded by xcl::fail clears the flag and is wiped there.
  s->api.detailed = 1;
  return -1;
}

// Columns count from 1 for the caller and from 0 in the array: with 3 visible columns, 1 gives
// columns[0], 3 gives columns[2], and 0 or 4 records kColumnOutOfRange and gives null.
const ColumnDescriptor* visible_column(SessionRecord* s, const XclCursor& x, std::int32_t column) {
  if (column < 1 || column > x.cursor->visible_columns()) {
    xcl::fail(s, err::kColumnOutOfRange);
    return nullptr;
  }
  return &x.cursor->columns[static_cast<std::size_t>(column - 1)];
}

}  // namespace

// Runs the session's program to its end, then looks up the named cursor variable and makes an API
// cursor on the state it holds. The three lookup failures are told apart: no such symbol, a symbol
// that is no cursor, and a cursor variable without a live state.
std::int16_t xcl_get_cursor_id(std::int32_t handle, const char* name, XclCursorId* id, std::int32_t time_limit) {
  if (!xcl::session_for(handle)) return -1;
  // Only -2, the program's end, lets the lookup go on; other results go back to the caller
  // unchanged. A time_limit above 32767, such as 40000, becomes -1, which waits without limit.
  const std::int16_t ran = xcl::run_program(handle, xcl::item_wait(time_limit));
  if (ran != -2) return ran;
  // The session is taken only now because the item call may have switched to others; run_program
  // makes this handle's session current again before it returns.
  SessionRecord* s = current_session();
  const char* symbol_name = name ? name : kCurrentCursor;
  SymbolRecord* symbol = symbol_find(false, symbol_name);
  if (!symbol) return session_error(s, err::kNoSuchSymbol, symbol_name);
  if (!(symbol->kind & kSymCursor)) return session_error(s, err::kSymbolNotCursor, symbol_name);
  CursorState* state = cursor_from_handle(symbol->cursor);
  if (!state) return session_error(s, err::kCursorInactive, symbol->name);
  // The API cursor keeps the symbol's name because xcl_fetch_row needs it later: to bring more
  // rows it finds the variable by that name and checks that it still holds this same state.
  XclCursor* x = xcl_cursor_new(state, symbol->name);
  if (!x) return xcl::fail(s, err::kOutOfMemory);
  if (id) *id = x->id();
  return 0;
}

std::int16_t xcl_set_cursor_id(std::int32_t handle, XclCursorId id, std::int32_t action) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  switch (action) {
    case XCL_FREE_CURSOR:
      xcl_cursor_free(x);
      return 0;
    case XCL_UNBIND_BUFFERS:
      // A null buffer makes a fetch skip the column, so clearing the addresses is enough to stop
      // writes into the caller's memory. The cursor and its position stay as they are, and columns
      // can be bound again.
      for (XclColumnBinding& b : x->bindings) {
        b.buffer = nullptr;
        b.indicator = nullptr;
      }
      return 0;
    default:
      return xcl::fail(s, err::kUnknownAction);
  }
}

// Either output may be null, and only the records passed in are filled. The id and column are
// checked first, so a failed call writes neither.
std::int16_t xcl_column_info(std::int32_t handle, XclCursorId id, std::int32_t column, XclColumnType* type,
                             XclColumnDescription* description) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  const ColumnDescriptor* c = visible_column(s, *x, column);
  if (!c) return -1;
  if (type) {
    std::uint32_t length = type_length(c->type);
    const unsigned storage = type_storage(c->type);
    // The caller is told the length without the storage overhead: a VARCHAR whose type_length is
    // 32 is reported as 30, and a CSTRING of 32 as 31.
    if (storage == SC_VARBINARY || storage == SC_VARCHAR) length -= 2;
    if (storage == SC_OBJNAME || storage == SC_CSTRING) length -= 1;
    type->length = length;
    type->type = static_cast<std::uint16_t>(dal_type_of_word(c->type));
    type->scale = static_cast<std::uint16_t>(type_scale(c->type));
    type->logical_length = static_cast<std::uint16_t>(type_logical_length(c->type));
  }
  if (description) {
    // Stopping one byte short of the column's name array leaves room for the terminator at
    // name[n]; the description's name must be no shorter than that array.
    const std::size_t n = strnlen(c->name, sizeof c->name - 1);
    std::memcpy(description->name, c->name, n);
    description->name[n] = 0;
    description->display_width = static_cast<std::uint16_t>(type_display_width(c->type));
    std::memset(description->reserved, kUnusedDescriptionByte, kReservedBytes);
    description->text1[0] = description->text2[0] = description->text3[0] = 0;
  }
  return 0;
}

std::int16_t xcl_cursor_info(std::int32_t handle, XclCursorId id, XclCursorDescription* description) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  if (description) {
    // Copies the full width of the description's name, so x->name must be at least that large and
    // already hold its terminator.
    std::memcpy(description->name, x->name, sizeof description->name);
    description->rows = x->cursor->rows_received;
    description->columns = x->cursor->visible_columns();
    description->mode = x->cursor->mode;
  }
  return 0;
}

std::int16_t xcl_get_cursor_position(std::int32_t handle, XclCursorId id, std::int32_t* row) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  if (row) *row = x->cursor->row_number;
  return 0;
}

// Needs a scrolling cursor, the same condition xcl_fetch_row sets for a position above 0. An
// answer of 0 means the move was tried, not that the row exists, since the move's result is
// dropped.
std::int16_t xcl_set_cursor_position(std::int32_t handle, XclCursorId id, std::int32_t row) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  if (x->cursor->mode != cursor_mode::kScrolling) return xcl::fail(s, err::kMotionNotSupported);
  // Where the move lands is read back with XCLGetCursorPosition.
  cursor_absolute(x->cursor, row);
  return 0;
}

}  // namespace brenvox
