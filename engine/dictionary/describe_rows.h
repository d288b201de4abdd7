// The local results of DESCRIBE: a fixed set of named columns with their
// row layout, and rows of fixed length written field by field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/wire/row_layout.h"
#include "engine/wire/type_word.h"

namespace brenvox::dictionary {

struct DescribeColumn {
  const char* name;
  TypeWord type;
};

// DAL type words of the columns DESCRIBE uses.
namespace describe_type {
constexpr TypeWord kSmallint = type_word_of(SC_SIGNED, 2), kInteger = type_word_of(SC_SIGNED, 4);
constexpr TypeWord kBoolean = type_word_of(SC_BOOLEAN, 1);
constexpr TypeWord kChar1 = type_word_of(SC_CHAR, 1), kChar3 = type_word_of(SC_CHAR, 3);
constexpr TypeWord kVarchar1 = type_word_of(SC_VARCHAR, 1 + 2), kVarchar31 = type_word_of(SC_VARCHAR, 31 + 2);
}  // namespace describe_type

struct DescribeResult {
  std::vector<ColumnDescriptor> columns;
  std::uint32_t row_size = 0;
  std::uint32_t row_count = 0;
  std::vector<std::uint8_t> rows;  // row_count rows of row_size bytes

  // The columns and their layout, no rows.
  void set_columns(std::initializer_list<DescribeColumn> list);
  void set_columns(const DescribeColumn* list, std::size_t count);
  // Appends a zero-filled row: its first byte.
  std::uint8_t* add_row();
};

class RowWriter {
 public:
  RowWriter(std::uint8_t* row, const std::vector<ColumnDescriptor>& columns) : row_(row), columns_(columns) {}
  // CHAR is padded with blanks, VARCHAR counted; both cut to the column.
  void text(std::size_t column, const char* value);
  void number(std::size_t column, std::uint32_t value);
  void null(std::size_t column);

 private:
  std::uint8_t* row_;
  const std::vector<ColumnDescriptor>& columns_;
};

}  // namespace brenvox::dictionary
