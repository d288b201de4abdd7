// Byte ranges of a long value kept in a bytea column, read and written
// without moving the whole value: its size, a range read with substring,
// a range written with overlay. The cell is named by table, column and the
// integer key of its row; the names must be valid database names.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataserver/store/postgresql/connection.h"

namespace dataserver::postgresql {

// The longest value one bytea keeps.
inline constexpr std::int64_t kLongestValueBytes = std::int64_t{1} << 30;

struct LongValueCell {
  std::string table;
  std::string column;
  std::string key_column;
  std::int64_t key = 0;
};

// The value's size in bytes (0 for NULL); nullopt when the row is missing
// or the names are not valid.
std::optional<std::int64_t> long_value_size(Connection& connection, const LongValueCell& cell);

// Up to length bytes from offset (fewer at the end); nullopt when the row
// is missing or offset is past the end.
std::optional<std::vector<std::uint8_t>> read_long_value(Connection& connection, const LongValueCell& cell,
                                                         std::int64_t offset, std::int64_t length);

// Overwrites bytes at offset inside the value, which keeps its size (it
// is made at its full size first, as with any backend). False when the
// row is missing or the range passes the end.
bool write_long_value(Connection& connection, const LongValueCell& cell, std::int64_t offset,
                      std::span<const std::uint8_t> bytes);

}  // namespace dataserver::postgresql
