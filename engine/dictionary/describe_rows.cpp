// Column sets and fixed-length rows of DESCRIBE results.
#include "engine/dictionary/describe_rows.h"

#include <cstring>

#include "engine/base/names.h"
#include "engine/wire/byte_fields.h"

namespace brenvox::dictionary {
namespace {
// Turns a list of named columns into a row layout and writes fixed-length rows through the offsets
// in it. The columns have to be set before a row is added, since the row size comes from them. A
// row's address holds only until the next row is added, because the storage may move as it grows.
constexpr std::uint8_t kNullIndicator = 2;
}  // namespace

void DescribeResult::set_columns(const DescribeColumn* list, std::size_t count) {
  columns.clear();
  for (std::size_t i = 0; i < count; ++i) {
    ColumnDescriptor d;
    copy_name31(d.name, list[i].name);
    d.type = list[i].type;
    columns.push_back(d);
  }
  row_size = compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());
  row_count = 0;
  rows.clear();
}

void DescribeResult::set_columns(std::initializer_list<DescribeColumn> list) {
  set_columns(list.begin(), list.size());
}

std::uint8_t* DescribeResult::add_row() {
  rows.resize(rows.size() + row_size, 0);
  ++row_count;
  return rows.data() + rows.size() - row_size;
}

void RowWriter::text(std::size_t column, const char* value) {
  const TypeWord type = columns_[column].type;
  if (type_storage(type) == SC_CHAR) {
    const std::size_t length = str_length_bounded(value, type_length(type));
    // The whole field is blanked first, so a shorter value ends up padded.
    std::memset(row_ + columns_[column].data_offset, ' ', type_length(type));
    std::memcpy(row_ + columns_[column].data_offset, value, length);
    return;
  }
  // The type length includes the two-byte count: kVarchar31 is 33 long and keeps at most 31
  // characters.
  const std::size_t length = str_length_bounded(value, type_length(columns_[column].type) - 2);
  wire::store_u16(row_ + columns_[column].data_offset, static_cast<std::uint16_t>(length), wire::host_order());
  std::memcpy(row_ + columns_[column].data_offset + 2, value, length);
}

void RowWriter::number(std::size_t column, std::uint32_t value) {
  std::uint8_t* at = row_ + columns_[column].data_offset;
  // The column's width decides how much is kept: 300 in a one-byte field becomes 44.
  switch (type_length(columns_[column].type)) {
    case 1: *at = static_cast<std::uint8_t>(value); break;
    case 2: wire::store_u16(at, static_cast<std::uint16_t>(value), wire::host_order()); break;
    default: wire::store_u32(at, value, wire::host_order()); break;
  }
}

// The data bytes are not touched and stay zero from add_row.
void RowWriter::null(std::size_t column) { row_[columns_[column].null_offset] = kNullIndicator; }

}  // namespace brenvox::dictionary
