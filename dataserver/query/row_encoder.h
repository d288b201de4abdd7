// One backend result row into the client's row layout: every column's
// value in its stored form at its data offset, and its NULL indicator.
// DECIMAL and MONEY come back from scaled integers as packed digits, CHAR
// padded with blanks again, texts in the system's Windows-1252, dates and
// times from their ISO text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "engine/wire/row_layout.h"

namespace dataserver::query {

// NULL indicator of a column whose value is NULL.
constexpr std::uint8_t kRowNullIndicator = 2;

// Writes the current row of statement into row (row_length bytes). False
// when a value does not fit its column (a number out of range, a bad date).
bool encode_row(sqlite3_stmt* statement, const std::vector<brenvox::ColumnDescriptor>& columns,
                std::uint8_t* row, std::uint32_t row_length);

}  // namespace dataserver::query
