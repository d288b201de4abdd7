// The statements that work on an open cursor: FETCH, DESELECT, the two
// steps of a FOR EACH loop and the two that read a cursor to its end; the
// result cursors of DESCRIBE; the cursor column operand; and the cursor
// symbols these statements name.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/wire/row_layout.h"

namespace brenvox {

struct CursorState;
struct SymbolRecord;
struct ValueRecord;

/* FETCH [FIRST | LAST | NEXT | PREVIOUS | ABSOLUTE n | RELATIVE n] [OF cursor] */
std::uintptr_t cursor_statement_fetch();
/* DESELECT [cursor] */
std::uintptr_t cursor_statement_close();
/* FOR EACH cursor: the rewind before the loop */
std::uintptr_t cursor_statement_deactivate();
/* FOR EACH cursor: the loop test */
std::uintptr_t cursor_statement_next();
/* read to the end, set $rowcnt: [INTO cursor] */
std::uintptr_t cursor_statement_status();
/* read to the end for the cursor API: [INTO] [cursor] */
std::uintptr_t cursor_statement_status_into();

// The cursor symbol of that name: null after raising -10004 for an unknown
// name or -12478 for a symbol that is not a cursor.
SymbolRecord* find_cursor_symbol(const char* name);
// The session's current cursor symbol ($cursor).
SymbolRecord* current_cursor_symbol();
// An optional cursor name at the token pointer (skipped), else the current
// cursor; null after a raised lookup failure.
SymbolRecord* statement_cursor_symbol();
// The symbol's cursor state: null after raising -10020 with its name.
CursorState* active_cursor(SymbolRecord* symbol);

// The running statement's result cursor (its INTO cursor at the token
// pointer, or the current one) over local rows: the columns, the row length
// and a row block (empty: no rows); with complete clear, more rows come
// later. The cursor's symbol, or null after raising.
SymbolRecord* make_describe_cursor(std::vector<ColumnDescriptor> columns, std::uint32_t row_length, bool complete,
                         std::vector<std::uint8_t> block);

// The cursor column operand: the value of column selector (a name, a
// number) of the cursor named by the name value cursor_name, or of the
// current cursor when it is null. Both are released. Null after raising.
ValueRecord* cursor_column_operand(ValueRecord* cursor_name, ValueRecord* selector);

// Ends the server statements of the session's global cursor variables
// (queued for release); their rows stay. Run when a program stops with an
// error and when a session is reset or ends.
void global_cursors_release();

// Fills the hooks through which the layers below reach the cursors.
void install_cursor_hooks();

}  // namespace brenvox
