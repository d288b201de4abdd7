// Long-value ranges as parametrised SQL on the cell's row; the names are
// checked and quoted, the offsets and bytes bound.
#include "dataserver/store/postgresql/long_value_ranges.h"

#include <algorithm>

#include "dataserver/store/postgresql/identifiers.h"
#include "dataserver/store/postgresql/statement.h"

namespace dataserver::postgresql {

namespace {

// Positions in a bytea are 32-bit.
constexpr std::int64_t kMaxBytes = kLongestValueBytes;

// The quoted names of a cell, or nullopt (and the refusal recorded) when
// one is not a valid name.
struct CellNames {
  std::string table, column, key_column;
};

std::optional<CellNames> cell_names(Connection& connection, const LongValueCell& cell) {
  const auto table = quoted_identifier(cell.table);
  const auto column = quoted_identifier(cell.column);
  const auto key_column = quoted_identifier(cell.key_column);
  if (table && column && key_column) return CellNames{*table, *column, *key_column};
  connection.refuse("not a valid long-value cell: " + cell.table + "." + cell.column);
  return std::nullopt;
}

// The row's clause, the key bound as the last parameter.
std::string from_row(const CellNames& names) { return " FROM " + names.table + " WHERE " + names.key_column + " = ?"; }

}  // namespace

std::optional<std::int64_t> long_value_size(Connection& connection, const LongValueCell& cell) {
  const auto names = cell_names(connection, cell);
  if (!names) return std::nullopt;
  Statement size(connection, "SELECT coalesce(octet_length(" + names->column + "), 0)" + from_row(*names),
                 Reading::whole);
  size.bind_int(1, cell.key);
  if (size.step() != Step::row) return std::nullopt;
  return size.integer(0);
}

std::optional<std::vector<std::uint8_t>> read_long_value(Connection& connection, const LongValueCell& cell,
                                                         std::int64_t offset, std::int64_t length) {
  const auto names = cell_names(connection, cell);
  if (!names || offset < 0 || offset >= kMaxBytes || length < 0) return std::nullopt;
  length = std::min(length, kMaxBytes);
  // substring counts from 1.
  Statement read(connection,
                 "SELECT coalesce(octet_length(" + names->column + "), 0), substring(" + names->column +
                     " FROM ?::integer FOR ?::integer)" + from_row(*names),
                 Reading::whole);
  read.bind_int(1, offset + 1).bind_int(2, length).bind_int(3, cell.key);
  if (read.step() != Step::row || offset > read.integer(0)) return std::nullopt;
  return read.blob(1);
}

bool write_long_value(Connection& connection, const LongValueCell& cell, std::int64_t offset,
                      std::span<const std::uint8_t> bytes) {
  const auto names = cell_names(connection, cell);
  if (!names) return false;
  if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > kMaxBytes) {
    connection.refuse("a long value ends at most at " + std::to_string(kMaxBytes) + " bytes");
    return false;
  }
  // The length condition refuses a range that passes the end (or a NULL).
  Statement write(connection, "UPDATE " + names->table + " SET " + names->column + " = overlay(" + names->column +
                                  " PLACING ? FROM ?::integer) WHERE " + names->key_column + " = ? AND octet_length(" +
                                  names->column + ") >= ?");
  write.bind_blob(1, bytes)
      .bind_int(2, offset + 1)
      .bind_int(3, cell.key)
      .bind_int(4, offset + static_cast<std::int64_t>(bytes.size()));
  return write.step() == Step::done && connection.changes() == 1;
}

}  // namespace dataserver::postgresql
