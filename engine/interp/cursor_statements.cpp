// Cursor statements. A statement that needs more rows asks the dataserver
// for the next page and runs again once the reply is in the cursor; when
// the request cannot be made, the failure is raised and the cursor keeps
// what it has, so that no rows are silently dropped.
#include "engine/interp/cursor_statements.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/compiler/keywords.h"
#include "engine/cursors/cursor_columns.h"
#include "engine/cursors/cursor_exchange.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/interp/object_names.h"
#include "engine/interp/operands.h"
#include "engine/interp/raise.h"
#include "engine/net/dbms_connections.h"
#include "engine/net/reply_dispatch.h"
#include "engine/session/symbols.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

// Handler answers of the statements that may wait for a page.
constexpr std::uintptr_t kRunAgain = 0, kFinished = 1;
// Answers of the loop test.
constexpr std::uintptr_t kEnterBody = 0, kLeaveLoop = 1, kTestAgain = 2;

// Makes a leading keyword optional: when another token is current, nothing is consumed.
void skip_if_at(std::uint8_t kind) {
  if (current_token_kind() == kind) skip_token();
}

bool at_name() { return token_can_be_name(current_token_kind()); }

// Raises what a move that ends off the rows means to FETCH.
void raise_move_result(MoveResult r) {
  // Landing on a row, or needing more rows, raises nothing.
  switch (r) {
    case kMoveAfterLast: raise_error(err::kEndOfRowset); break;
    case kMoveBeforeFirst: raise_error(err::kBeforeRowset); break;
    case kMoveOutside: raise_error(err::kMotionOutOfRange); break;
    default: break;
  }
}

enum class Motion { kNext, kFirst, kLast, kPrevious, kAbsolute, kRelative };

// The count matters only to the absolute and relative motions. A relative one becomes absolute:
// from row 5, a count of -2 asks for row 3.
MoveResult move(CursorState* c, Motion m, std::int32_t n) {
  switch (m) {
    case Motion::kFirst: return cursor_first(c);
    case Motion::kLast: return cursor_last(c);
    case Motion::kPrevious: return cursor_previous(c);
    case Motion::kAbsolute: return cursor_absolute(c, n);
    case Motion::kRelative: return cursor_absolute(c, c->row_number + n);
    case Motion::kNext: break;
  }
  return cursor_next(c);
}

// After a move that needs rows: kFetchAsked when the page is on its way.
// With no server statement left there are no further rows, so the cursor
// is complete; a request that failed has raised its error.
FetchPage ask_for_page(SymbolRecord* symbol, CursorState* c) {
  const FetchPage f = request_fetch_page(symbol);
  // Marking the cursor complete lets the caller repeat its move and get a final answer instead of
  // another request for rows.
  if (f == kFetchNothingToAsk) cursor_mark_complete(c);
  return f;
}

}  // namespace

SymbolRecord* find_cursor_symbol(const char* name) {
  SymbolRecord* s = symbol_find(false, name);
  if (!s) {
    raise_error_text(err::kNoSuchSymbol, name);
    return nullptr;
  }
  if (!(s->kind & kSymCursor)) {
    raise_error_text(err::kSymbolNotCursor, name);
    return nullptr;
  }
  return s;
}

SymbolRecord* current_cursor_symbol() { return find_cursor_symbol("$cursor"); }

// The name is optional, and a token is consumed only when it can be a name.
SymbolRecord* statement_cursor_symbol() {
  if (at_name()) return find_cursor_symbol(skip_token_payload());
  return current_cursor_symbol();
}

// Raises when the cursor is inactive. Code that must tolerate an inactive cursor calls
// cursor_from_handle itself, as the status statements do.
CursorState* active_cursor(SymbolRecord* symbol) {
  CursorState* c = cursor_from_handle(symbol->cursor);
  if (!c) raise_error_text(err::kCursorInactive, symbol->name);
  return c;
}

std::uintptr_t cursor_statement_fetch() {
  skip_if_at(tok::kFetch);
  Motion motion = Motion::kNext;
  bool motion_named = true;
  switch (current_token_kind()) {
    case tok::kNext: break;
    case tok::kFirst: motion = Motion::kFirst; break;
    case tok::kLast: motion = Motion::kLast; break;
    case tok::kPrevious: motion = Motion::kPrevious; break;
    case tok::kAbsolute: motion = Motion::kAbsolute; break;
    case tok::kRelative: motion = Motion::kRelative; break;
    // Without a motion word the fetch means NEXT, and the current token is left for the code
    // below.
    default: motion_named = false; break;
  }
  if (motion_named) skip_token();
  std::int32_t n = 0;
  // The row count stands between the motion word and OF, so it has to be read before the cursor's
  // name.
  if ((motion == Motion::kAbsolute || motion == Motion::kRelative) && !fetch_int_operand(&n)) return kFinished;
  SymbolRecord* symbol = nullptr;
  if (current_token_kind() == tok::kOf) {
    skip_token();
    symbol = find_cursor_symbol(skip_token_payload());
  } else {
    symbol = current_cursor_symbol();
  }
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  if (!c) return kFinished;
  // A cursor that is not scrolling can only go forward, so this is tested before any move is
  // tried.
  if (motion != Motion::kNext && c->mode != cursor_mode::kScrolling) {
    raise_error(err::kMotionNotSupported);
    return kFinished;
  }
  const MoveResult r = move(c, motion, n);
  if (r == kMoveNeedRows) {
    const FetchPage f = ask_for_page(symbol, c);
    if (f == kFetchAsked) return kRunAgain;
    // The cursor is now known to be complete, so the same move is made again. It ends on a row, or
    // raises the reason why it cannot. A failed request skips this, having raised its own error.
    if (f == kFetchNothingToAsk) raise_move_result(move(c, motion, n));
    return kFinished;
  }
  raise_move_result(r);
  return kFinished;
}

std::uintptr_t cursor_statement_close() {
  skip_if_at(tok::kDeselect);
  if (SymbolRecord* symbol = statement_cursor_symbol()) cursor_close(symbol, false);
  return 0;
}

std::uintptr_t cursor_statement_deactivate() {
  skip_if_at(tok::kEach);
  SymbolRecord* symbol = statement_cursor_symbol();
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  // Only a scrolling cursor that has left its starting position needs rewinding; any other is left
  // alone.
  if (!c || c->mode != cursor_mode::kScrolling || c->position == cursor_position::kBeforeFirst) return 0;
  // Back before the first row: the result is read again from its start.
  cursor_absolute(c, 0);
  return 0;
}

// The test at the head of a loop over the rows: it moves one row on and says whether to enter the
// body, leave, or test again once the page has arrived.
std::uintptr_t cursor_statement_next() {
  skip_if_at(tok::kEach);
  SymbolRecord* symbol = statement_cursor_symbol();
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  if (!c) return kLeaveLoop;
  MoveResult r = cursor_next(c);
  if (r == kMoveNeedRows) {
    const FetchPage f = ask_for_page(symbol, c);
    if (f == kFetchAsked) return kTestAgain;
    // The request has already raised its error, so the loop ends without a second one.
    if (f == kFetchFailed) return kLeaveLoop;
    // Nothing was left to ask for, so this second move works on a complete cursor.
    r = cursor_next(c);
  }
  if (r == kMoveOnRow) return kEnterBody;
  // Running out of rows also raises the end-of-rowset error as the loop is left.
  if (r == kMoveAfterLast) raise_error(err::kEndOfRowset);
  return kLeaveLoop;
}

std::uintptr_t cursor_statement_status() {
  skip_if_at(tok::kInto);
  SymbolRecord* symbol = statement_cursor_symbol();
  // An inactive cursor ends the statement quietly here, with no error raised.
  CursorState* c = symbol ? cursor_from_handle(symbol->cursor) : nullptr;
  if (!c) return kFinished;
  // The row count is published only for a complete cursor, so each run asks for one more page
  // until no more can be asked for.
  if (!c->complete) {
    const FetchPage f = ask_for_page(symbol, c);
    if (f == kFetchAsked) return kRunAgain;
    if (f == kFetchFailed) return kFinished;
  }
  cursor_publish_row_count(c);
  return kFinished;
}

std::uintptr_t cursor_statement_status_into() {
  skip_if_at(tok::kInto);
  SymbolRecord* symbol = statement_cursor_symbol();
  CursorState* c = symbol ? cursor_from_handle(symbol->cursor) : nullptr;
  if (!c) return kFinished;
  if (!c->complete) {
    if (ask_for_page(symbol, c) == kFetchAsked) return kRunAgain;
    return kFinished;
  }
  cursor_publish_row_count(c);
  return kFinished;
}

// Builds a scrolling cursor from ready-made columns and attaches it to the symbol named after
// INTO, or to the current cursor. Returns that symbol, or null on failure.
SymbolRecord* make_describe_cursor(std::vector<ColumnDescriptor> columns, std::uint32_t row_length, bool complete,
                                   std::vector<std::uint8_t> block) {
  SymbolRecord* holder = nullptr;
  if (current_token_kind() == tok::kInto) {
    skip_token();
    holder = cursor_symbol_for(skip_token_payload());
  } else {
    holder = current_cursor_symbol();
  }
  if (!holder) return nullptr;
  // The old cursor is closed before the new one is made, so a later failure does not bring the
  // earlier result back.
  cursor_close(holder, true);
  CursorState* c = cursor_new();
  if (!c) return nullptr;
  ErrorCode error = cursor_set_layout(c, std::move(columns), row_length, 0);
  c->mode = cursor_mode::kScrolling;
  // A complete result with an empty block has no rows, so it is finished at once; otherwise the
  // block is loaded in the host's byte order. An incomplete result gets only its layout here.
  if (!error && complete) {
    if (block.empty()) {
      cursor_mark_complete(c);
      cursor_publish_row_count(c);
    } else {
      error = cursor_receive_block(c, block, wire::host_order());
    }
  }
  // Until cursor_attach the new state belongs to this function, so a failure has to free it here.
  if (error) {
    cursor_state_free(c);
    raise_error(error);
    return nullptr;
  }
  cursor_attach(holder, c);
  holder->cursor_mode = cursor_mode::kScrolling;
  cursor_publish_column_count(c);
  return holder;
}

// Takes over both values and releases them on every path. The selector is either a column name or
// a column number; the result is null after a failure.
ValueRecord* cursor_column_operand(ValueRecord* cursor_name, ValueRecord* selector) {
  ValueRecord* result = nullptr;
  SymbolRecord* symbol = nullptr;
  if (cursor_name && !cursor_name->is_null()) {
    // The buffer is zeroed because the copied name brings no terminator of its own, and the copy
    // is cut at kNameMax bytes.
    char name[kNameBuffer] = {};
    std::memcpy(name, cursor_name->data(), std::min<std::size_t>(cursor_name->length(), kNameMax));
    symbol = find_cursor_symbol(name);
  } else {
    symbol = current_cursor_symbol();
  }
  CursorState* c = symbol ? active_cursor(symbol) : nullptr;
  // A missing cursor has already raised its error; a missing selector just gives null.
  if (!c || !selector) {
  } else if (selector->is_null()) {
    raise_error(err::kValueIsNull);
  } else if (selector->storage() == SC_OBJNAME) {
    char column[kNameBuffer] = {};
    const auto* text = reinterpret_cast<const char*>(selector->data());
    // The name ends at its first zero byte or at the value's length, whichever comes first.
    if (copy_object_name(column, text, strnlen(text, selector->length()), symbol->name)) {
      const std::uint32_t ordinal = cursor_column_ordinal(symbol, column);
      // Column numbers start at 1, so 0 means that no column has this name.
      if (ordinal == 0) raise_error_text(err::kUnknownColumnAlias, column);
      else result = cursor_column_by_ordinal(symbol, static_cast<std::int32_t>(ordinal));
    }
  } else {
    std::int32_t ordinal = 0;
    ValueRecord* number = selector;
    // The conversion releases the number, so the selector is cleared first; otherwise the release
    // at the end would free it a second time.
    selector = nullptr;
    if (value_to_int_release(number, &ordinal)) result = cursor_column_by_ordinal(symbol, ordinal);
  }
  value_release(selector);
  value_release(cursor_name);
  return result;
}

void global_cursors_release() {
  SymbolSpace* space = current_symbols();
  if (!space || !space->globals) return;
  global_symtab_walk(
      space->globals,
      [](SymbolRecord* symbol, void*) {
        // Symbols that are not cursors, and cursors without an active state, are passed over.
        if (symbol->kind & kSymCursor)
          if (CursorState* c = cursor_from_handle(symbol->cursor)) cursor_release_server_statement(c, true);
        return 1;  // on to the next symbol
      },
      nullptr);
}

void install_cursor_hooks() {
  // Starts from the hooks now in place and replaces two of them, so the others stay installed. The
  // exchange and closing hooks below are set directly in their shared records.
  RuntimeHooks hooks = runtime_hooks();
  hooks.cursor_add_ref = cursor_handle_add_ref;
  hooks.cursor_drop_ref = cursor_handle_drop_ref;
  set_runtime_hooks(hooks);
  exchange_hooks().receive_rows = cursor_receive_rows;
  exchange_hooks().page_failed = cursor_page_failed;
  dbms_close_hooks().detach_cursors = cursors_detach_connection;
}

}  // namespace brenvox
