// One backend result row into the client's row layout: every column's
// value in its stored form at its data offset, and its NULL indicator.
// DECIMAL and MONEY come back from scaled integers as packed digits, CHAR
// padded with blanks again, texts in the system's Windows-1252, dates and
// times from their ISO text. A long value (LONGBIN, LONGCHAR) is handed to
// a keeper that holds its bytes for the client and writes its descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/row_layout.h"

namespace dataserver::query {

// NULL indicator of a column whose value is NULL.
constexpr std::uint8_t kRowNullIndicator = 2;

// Keeps the bytes of a long value (LONGCHAR in the system's character
// set) and writes its 64-byte descriptor; false when it cannot.
using LongValueKeeper = std::function<bool(std::span<const std::uint8_t> bytes, std::uint8_t* descriptor)>;

// Writes the current row of statement into row (row_length bytes). False
// when a value does not fit its column (a number out of range, a bad date)
// or a long value is not kept (none without a keeper).
bool encode_row(const store::Statement& statement, const std::vector<brenvox::ColumnDescriptor>& columns,
                std::uint8_t* row, std::uint32_t row_length, const LongValueKeeper* keep_long = nullptr);

}  // namespace dataserver::query
