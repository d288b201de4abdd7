// Local row blocks of one INTEGER column holding consecutive numbers, for
// the cursor tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/cursors/cursor_state.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/row_block.h"

namespace brenvox::testing {

inline std::vector<ColumnDescriptor> integer_column(const char* name = "n") {
  std::vector<ColumnDescriptor> columns(1);
  std::strcpy(columns[0].name, name);
  columns[0].type = type_word_of(SC_SIGNED, 4);
  compute_row_layout(1, columns.data());
  return columns;
}

inline std::uint32_t integer_row_length() {
  std::vector<ColumnDescriptor> columns = integer_column();
  return compute_row_layout(1, columns.data());
}

// A block of count rows holding first, first + 1, ...
inline std::vector<std::uint8_t> integer_block(std::int32_t first, std::uint16_t count, bool last,
                                               bool compressed = false, std::uint32_t statement = 0) {
  const std::vector<ColumnDescriptor> columns = integer_column();
  const std::uint32_t length = integer_row_length();
  std::vector<std::vector<std::uint8_t>> rows;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::vector<std::uint8_t> row(length, 0);
    const std::int32_t v = first + i;
    std::memcpy(row.data() + columns[0].data_offset, &v, 4);
    rows.push_back(row);
  }
  wire::RowBlockHeader h;
  h.last = last;
  h.compressed = compressed;
  h.row_length = length;
  h.statement_id = statement;
  std::vector<std::uint8_t> out;
  wire::row_block_write(h, rows, wire::host_order(), out);
  return out;
}

// A new cursor of the integer column in the given mode.
inline CursorState* integer_cursor(std::uint8_t mode) {
  CursorState* c = cursor_new();
  cursor_set_layout(c, integer_column(), integer_row_length(), 0);
  c->mode = mode;
  c->reference_count = 1;
  return c;
}

}  // namespace brenvox::testing
