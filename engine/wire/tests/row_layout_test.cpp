/*
 * Checks where compute_row_layout places each column's data and null byte in a row, how long the
 * row becomes, and how a column descriptor looks in bytes. The layout function fills the offsets
 * into the descriptors it is given and returns the row length. A length of 0 doubles as its
 * refusal when an offset does not fit in 16 bits.
 */
#include "engine/wire/row_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace brenvox {
namespace {

std::vector<ColumnDescriptor> columns_of(std::initializer_list<TypeWord> types) {
  std::vector<ColumnDescriptor> out;
  for (TypeWord t : types) {
    ColumnDescriptor c;
    c.type = t;
    out.push_back(c);
  }
  return out;
}

// Offsets are pairs of data and null position, one for each type in order. In these cases the null
// byte sits in the last padding byte before the data if alignment leaves a gap, and otherwise
// right after the data. With a BOOLEAN at 0 and its null byte at 1, an INTEGER goes to 4 and its
// null byte to 3.
struct LayoutCase {
  const char* what;
  std::vector<TypeWord> types;
  std::vector<std::pair<int, int>> offsets;  // data / null
  std::uint32_t length;
};

TEST(RowLayout, Examples) {
  const TypeWord boolean = make_type_word(DAL_BOOLEAN, 0, 0);
  const LayoutCase cases[] = {
      {"bool int char3 float",
       {boolean, make_type_word(DAL_INTEGER, 0, 0), make_type_word(DAL_CHAR, 3, 0),
        make_type_word(DAL_FLOAT, 0, 0)},
       {{0, 1}, {4, 3}, {8, 11}, {16, 15}},
       24},
      {"tinyint longchar smallint",
       {make_type_word(DAL_TINYINT, 0, 0), make_type_word(DAL_LONGCHAR, 0, 0),
        make_type_word(DAL_SMALLINT, 0, 0)},
       {{0, 1}, {4, 3}, {68, 70}},
       72},
      {"single boolean", {boolean}, {{0, 1}}, 2},
      {"single float", {make_type_word(DAL_FLOAT, 0, 0)}, {{0, 8}}, 16},
      {"date after boolean", {boolean, make_type_word(DAL_DATE, 0, 0)}, {{0, 1}, {2, 6}}, 8},
      {"timestamp and real10 align on 2",
       {boolean, make_type_word(DAL_TIMESTAMP, 0, 0), make_type_word(DAL_REAL10, 0, 0)},
       {{0, 1}, {2, 10}, {12, 11}},
       22},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ColumnDescriptor> cols;
    for (TypeWord t : c.types) cols.push_back(columns_of({t})[0]);
    EXPECT_EQ(compute_row_layout(static_cast<std::uint16_t>(cols.size()), cols.data()), c.length);
    for (std::size_t i = 0; i < cols.size(); ++i) {
      EXPECT_EQ(cols[i].data_offset, c.offsets[i].first) << i;
      EXPECT_EQ(cols[i].null_offset, c.offsets[i].second) << i;
    }
  }
  // No columns give length 0, and the null pointer must not be followed.
  EXPECT_EQ(compute_row_layout(0, nullptr), 0u);
}

TEST(RowLayout, OffsetsBeyondSixteenBitsAreRefused) {
  auto cols = columns_of({make_type_word(DAL_VARCHAR, 65535, 0), make_type_word(DAL_INTEGER, 0, 0)});
  // The INTEGER would have to start behind 65535 bytes of data, where a 16-bit offset cannot
  // reach.
  EXPECT_EQ(compute_row_layout(2, cols.data()), 0u);
  auto one = columns_of({make_type_word(DAL_CHAR, 65535, 0)});
  // Here the null byte stands at 65535, the highest offset that fits. The length of 65536 is
  // allowed because it is returned in a wider type than the offsets.
  EXPECT_EQ(compute_row_layout(1, one.data()), 65536u);
}

TEST(RowLayout, DescriptorWireFormBothOrders) {
  ColumnDescriptor c;
  std::strcpy(c.name, "AMOUNT");
  c.type = 0x5050;
  c.data_offset = 0x0102;
  c.null_offset = 0x0304;
  std::uint8_t wire[kColumnDescriptorSize];
  column_descriptor_write(c, ByteOrder::big, wire);
  // After the 32 bytes of name come the type in 4 bytes, the data offset in 2 and the null offset
  // in 2. Only these turn with the byte order.
  const std::uint8_t expected_tail[] = {0, 0, 0x50, 0x50, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(wire, "AMOUNT\0\0", 8), 0);
  EXPECT_EQ(std::memcmp(wire + 32, expected_tail, 8), 0);
  ColumnDescriptor back;
  ASSERT_TRUE(column_descriptor_read(wire, sizeof wire, ByteOrder::big, back));
  EXPECT_STREQ(back.name, "AMOUNT");
  EXPECT_EQ(back.type, c.type);
  EXPECT_EQ(back.data_offset, c.data_offset);
  EXPECT_EQ(back.null_offset, c.null_offset);

  column_descriptor_write(c, ByteOrder::little, wire);
  const std::uint8_t little_tail[] = {0x50, 0x50, 0, 0, 2, 1, 4, 3};
  EXPECT_EQ(std::memcmp(wire + 32, little_tail, 8), 0);

  // A descriptor takes 40 bytes, so 39 are refused. The next check fills all 32 bytes of the name
  // and leaves no NUL to end it.
  EXPECT_FALSE(column_descriptor_read(wire, 39, ByteOrder::little, back));
  std::memset(wire, 'x', 32);
  EXPECT_FALSE(column_descriptor_read(wire, sizeof wire, ByteOrder::little, back));
}

}  // namespace
}  // namespace brenvox
