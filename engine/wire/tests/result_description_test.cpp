/*
 * Checks that a result description is laid out in bytes as expected, survives a round trip in both
 * byte orders, and is refused when its fields contradict each other. The tests start from the same
 * two-column description and turn it into bytes with the write helper. The bytes hold a pointer to
 * the columns that is counted from a base address, so writer and reader must be given the same
 * base.
 */
#include "engine/wire/result_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"

namespace brenvox::wire {
namespace {

using DescriptionBytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kDescriptionBase = 0x2000;

// The types must be set before compute_row_layout runs, since it derives the offsets from them.
// CHAR(5) takes 0 to 4 with its null byte at 5, and INTEGER takes 8 to 11 with its null byte at 7,
// so a row is 12 bytes. Sources need one entry per column.
ResultDescription two_columns() {
  ResultDescription d;
  d.slots = 3;
  d.hidden = 1;
  d.columns.resize(2);
  std::strcpy(d.columns[0].name, "name");
  d.columns[0].type = 0x5006;  // CHAR(5)
  std::strcpy(d.columns[1].name, "total");
  d.columns[1].type = 0x400D;  // INTEGER
  d.row_size = compute_row_layout(2, d.columns.data());
  d.sources = {{0, 2, 0x7001}, {0xFFFF, 1, 0}};
  return d;
}

DescriptionBytes write(const ResultDescription& d, ByteOrder order) {
  DescriptionBytes out(result_description_size(d.columns.size()));
  // EXPECT is used because an ASSERT cannot stand in a function that returns a value.
  EXPECT_TRUE(result_description_write(d, kDescriptionBase, order, out.data(), out.size()));
  return out;
}

TEST(ResultDescription, WritesTheRecordThenTheColumnsAtTheNextMultipleOfEight) {
  const DescriptionBytes bytes = write(two_columns(), ByteOrder::little);
  ASSERT_EQ(bytes.size(), 40u + 2 * 40u);  // 20 + 2 x 8 = 36, columns at 40
  // Bytes 16 to 19 hold 0x2028, the base 0x2000 plus 40. The two sources follow from 20 on, 8
  // bytes each, and 36 to 39 are zero padding.
  EXPECT_EQ(DescriptionBytes(bytes.begin(), bytes.begin() + 40),
            (DescriptionBytes{0, 0, 0, 0, 3, 0, 2, 0, 1, 0, 0, 0, 12, 0, 0, 0, 0x28, 0x20, 0, 0,
                   0, 0, 2, 0, 0x01, 0x70, 0, 0, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 80)), "total");
}

TEST(ResultDescription, RoundTripsInBothByteOrders) {
  const ResultDescription d = two_columns();
  for (ByteOrder order : {ByteOrder::little, ByteOrder::big}) {
    ResultDescription read;
    const DescriptionBytes bytes = write(d, order);
    ASSERT_EQ(result_description_read(bytes.data(), bytes.size(), kDescriptionBase, order, read), 0);
    EXPECT_EQ(read.slots, 3);
    EXPECT_EQ(read.hidden, 1);
    EXPECT_EQ(read.row_size, d.row_size);
    ASSERT_EQ(read.columns.size(), 2u);
    EXPECT_STREQ(read.columns[1].name, "total");
    EXPECT_EQ(read.columns[1].data_offset, d.columns[1].data_offset);
    EXPECT_EQ(read.sources[0].domain, 0x7001u);
    EXPECT_EQ(read.sources[1].table, 0xFFFF);
  }
  ResultDescription mismatched = d;
  // One source for two columns is refused by the writer, so a record with lists of unequal length
  // never becomes bytes.
  mismatched.sources.pop_back();
  DescriptionBytes out(result_description_size(2));
  EXPECT_FALSE(result_description_write(mismatched, kDescriptionBase, ByteOrder::little, out.data(), out.size()));
}

TEST(ResultDescription, ReaderRefusesWhatDoesNotFitOrPointsElsewhere) {
  const DescriptionBytes good = write(two_columns(), ByteOrder::little);
  struct Case {
    const char* what;
    std::size_t at;
    DescriptionBytes bytes;
  } const cases[] = {
      {"more columns than bytes", 6, {3, 0}},
      {"hidden beyond the columns", 8, {3, 0}},
      {"column pointer elsewhere", 16, {0x30, 0x20}},
      {"row size too small for the last column", 12, {9, 0}},
      {"unterminated name", 40, DescriptionBytes(32, 'x')},
      {"null indicator outside the row", 80 + 38, {12, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DescriptionBytes bad = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(c.at));
    ResultDescription read;
    EXPECT_EQ(result_description_read(bad.data(), bad.size(), kDescriptionBase, ByteOrder::little, read),
              err::kRecordInconsistent);
  }
  ResultDescription read;
  // 19 bytes are one less than the fixed part of the record. The check after it drops only the
  // last byte of the last column.
  EXPECT_EQ(result_description_read(good.data(), 19, kDescriptionBase, ByteOrder::little, read),
            err::kRecordInconsistent);
  EXPECT_EQ(result_description_read(good.data(), good.size() - 1, kDescriptionBase, ByteOrder::little, read),
            err::kRecordInconsistent);
}

}  // namespace
}  // namespace brenvox::wire
