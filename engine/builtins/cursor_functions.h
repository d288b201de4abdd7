// Built-in functions on cursors: the shape and position of a result
// ($cols, $rows, $currentrow, $colname, $coltype, $collen, $colwidth,
// $colplaces) and the editing of a result held whole on the client
// ($insertrow, $updaterow, $deleterow). Each takes an optional cursor
// first; without it, the current cursor ($cursor).
#pragma once

#include <cstdint>

#include "engine/builtins/arg_readers.h"

namespace brenvox {

struct CursorState;

ValueRecord* builtin_cols(ValueListNode* args);
ValueRecord* builtin_rows(ValueListNode* args);
ValueRecord* builtin_currentrow(ValueListNode* args);
ValueRecord* builtin_colname(ValueListNode* args);
ValueRecord* builtin_coltype(ValueListNode* args);
ValueRecord* builtin_collen(ValueListNode* args);
ValueRecord* builtin_colwidth(ValueListNode* args);
ValueRecord* builtin_colplaces(ValueListNode* args);
ValueRecord* builtin_deleterow(ValueListNode* args);
ValueRecord* builtin_updaterow(ValueListNode* args);
ValueRecord* builtin_insertrow(ValueListNode* args);

// Stores the values of the list's entries into the row from column first
// on, each converted to its column's type (an entry without a value leaves
// its column as it is; surplus values are ignored). 1, or 0 after a failed
// conversion, the columns before it stored.
int store_row_values(const CursorState& cursor, std::uint8_t* row, std::uint32_t first, ValueListNode* values);
// Stores one value into column index of the row and releases it: 1 or 0.
int store_row_value(const CursorState& cursor, std::uint8_t* row, std::uint32_t column, ValueRecord* value);

}  // namespace brenvox
