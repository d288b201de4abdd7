// Reading the columns of a cursor's current row as values: by index for
// the engine, by 1-based ordinal or by name for programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/cursors/cursor_state.h"

namespace brenvox {

struct SymbolRecord;
struct ValueRecord;

// A new value of the column as the row holds it (no long-value
// references taken); null after raising -10112.
ValueRecord* row_column_value(const ColumnDescriptor& column, const std::uint8_t* row);

// A new value holding column index (from 0) of the current row; null after
// raising -10021 before the first row, -10022 after the last, the current
// row's error or -12155 for an index past the columns.
ValueRecord* cursor_column_value(CursorState* cursor, std::uint32_t index);

// Column ordinal (from 1) of the symbol's cursor: null after raising -10020
// for an inactive cursor or -12155 for an ordinal outside the visible
// columns; else as cursor_column_value.
ValueRecord* cursor_column_by_ordinal(SymbolRecord* symbol, std::int32_t ordinal);

// The 1-based place of the first visible column of that name, ignoring
// case; 0 when none has it or the cursor is inactive.
std::uint32_t cursor_column_ordinal(const SymbolRecord* symbol, const char* name);

// The case-free name hashes of the first visible columns, as a cursor
// looks its columns up by.
std::shared_ptr<const std::vector<std::uint32_t>> column_name_hashes(const std::vector<ColumnDescriptor>& columns,
                                                                     std::size_t visible);

}  // namespace brenvox
