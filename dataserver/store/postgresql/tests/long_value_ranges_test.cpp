// Byte ranges of a bytea long value: size, reads at and past the end,
// writes inside it, refusals of ranges past the end, missing rows and
// names that are not valid.
#include "dataserver/store/postgresql/long_value_ranges.h"

#include <gtest/gtest.h>

#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::postgresql {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Sizes, reads and writes byte ranges of a bytea column in a table with one ten-byte value and one
// NULL. cell() builds the address by key, and key 3 has no row, which gives the missing-row cases.
// Each test has its own schema, so the bytes one test writes are not seen by the next.
class PostgresqlLongValueRangeTest : public ClusterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClusterTest::SetUp());
    run("create table pictures (id integer primary key, picture bytea)");
    // Each byte equals its own offset, so the expected result of a read can be told from its
    // range.
    run("insert into pictures values (1, '\\x00010203040506070809'::bytea), (2, null)");
  }
  LongValueCell cell(std::int64_t key) { return {"pictures", "picture", "id", key}; }
};

TEST_F(PostgresqlLongValueRangeTest, ReadsRangesAndStopsAtTheEnd) {
  EXPECT_EQ(long_value_size(*db_, cell(1)), 10);
  // A NULL value counts as size 0, while a missing row has no size at all.
  EXPECT_EQ(long_value_size(*db_, cell(2)), 0);
  EXPECT_EQ(long_value_size(*db_, cell(3)), std::nullopt);

  struct Case {
    std::int64_t offset, length;
    std::optional<Bytes> bytes;
  };
  // A read from 8 for 5 bytes is cut to the two that remain. Offset 10, just at the end, gives no
  // bytes, but 11 is refused.
  const Case cases[] = {
      {0, 3, Bytes{0, 1, 2}}, {8, 5, Bytes{8, 9}}, {10, 4, Bytes{}}, {11, 1, std::nullopt}, {-1, 1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_long_value(*db_, cell(1), c.offset, c.length), c.bytes) << c.offset;
}

TEST_F(PostgresqlLongValueRangeTest, WritesStayInsideTheValue) {
  ASSERT_TRUE(write_long_value(*db_, cell(1), 2, Bytes{0xAA, 0xBB})) << db_->error().message;
  // Two bytes at offset 8 end exactly at 10, the furthest a write may reach.
  ASSERT_TRUE(write_long_value(*db_, cell(1), 8, Bytes{0, 0xCC}));
  EXPECT_EQ(read_long_value(*db_, cell(1), 0, 100), (Bytes{0, 1, 0xAA, 0xBB, 4, 5, 6, 7, 0, 0xCC}));
  // Past the end, on a NULL value, on a missing row: nothing changes.
  EXPECT_FALSE(write_long_value(*db_, cell(1), 9, Bytes{1, 2}));
  EXPECT_FALSE(write_long_value(*db_, cell(2), 0, Bytes{1}));
  EXPECT_FALSE(write_long_value(*db_, cell(3), 0, Bytes{1}));
  // The refused write of two bytes at 9 would have ended at 11; the size shows the value did not
  // grow.
  EXPECT_EQ(long_value_size(*db_, cell(1)), 10);
  EXPECT_EQ(long_value_size(*db_, cell(2)), 0);
}

TEST_F(PostgresqlLongValueRangeTest, NamesThatAreNotValidAreRefusedBeforeAnySql) {
  const LongValueCell cells[] = {
      {"pictures; drop table pictures", "picture", "id", 1},
      {"pictures", "picture\"", "id", 1},
      {"pictures", "picture", "", 1},
  };
  for (const LongValueCell& c : cells) {
    EXPECT_EQ(long_value_size(*db_, c), std::nullopt);
    EXPECT_FALSE(write_long_value(*db_, c, 0, Bytes{1}));
    EXPECT_NE(db_->error().message.find("not a valid"), std::string::npos) << db_->error().message;
  }
  // The table still answers, so the drop inside the first name never ran.
  EXPECT_EQ(long_value_size(*db_, cell(1)), 10);
}

}  // namespace
}  // namespace dataserver::postgresql
