// Every value form bound and read back through a table of native columns:
// integers, floats, exact NUMERIC, Windows-1252 text, dates and times as
// ISO text, bytea with zero bytes, and NULL in each.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::postgresql {
namespace {

// Binds values into table v with one statement and reads them back with another, comparing the
// value and often its storage class. Only id must be filled, so a case can use a single column and
// leave the others NULL. The later tests cover bindings that must stop a statement from running,
// and text that looks like SQL. Errors in a binding come out at step(), not at the bind call.
class PostgresqlValueFormTest : public ClusterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClusterTest::SetUp());
    run("create table v (id integer primary key, i bigint, f double precision, n numeric(38,6), "
        "m numeric(19,4), c text, d date, t time, ts timestamp, b bytea)");
  }
};

TEST_F(PostgresqlValueFormTest, TextFormsRoundTripExactly) {
  struct Case {
    const char* column;
    TextForm form;
    std::string value;
  };
  // The first number has 38 digits, far more than a double holds, and -0.000001 uses the last of
  // the column's six decimals, so a detour through floating point would show.
  const Case cases[] = {
      {"n", TextForm::numeric, "12345678901234567890123456789012.123456"},
      {"n", TextForm::numeric, "-0.000001"},
      {"m", TextForm::numeric, "922337203685477.5807"},
      {"c", TextForm::character, "caf\xE9 \x80 \x93quoted\x94 \xFF"},  // é € “ ” ÿ
      {"c", TextForm::character, "it's \"?\" -- not a comment"},
      {"d", TextForm::date, "2026-12-15"},
      {"d", TextForm::date, "0001-01-01"},
      {"t", TextForm::time, "23:59:58.5"},
      {"ts", TextForm::timestamp, "1999-12-31 23:59:59"},
  };
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    // The column name is joined into the text because a placeholder can stand for a value but not
    // for a name.
    Statement insert(*db_, std::string("insert into v (id, ") + c.column + ") values (?, ?)");
    insert.bind_int(1, id).bind_text(2, c.value, c.form);
    ASSERT_EQ(insert.step(), Step::done) << c.value << ": " << db_->error().message;
    Statement select(*db_, std::string("select ") + c.column + " from v where id = ?");
    select.bind_int(1, id);
    ASSERT_EQ(select.step(), Step::row) << db_->error().message;
    // Numerics, dates and times are also read as text, which keeps their digits exact.
    EXPECT_EQ(select.storage_class(0), StorageClass::text);
    EXPECT_EQ(select.text(0), c.value) << c.column;
  }
}

TEST_F(PostgresqlValueFormTest, NumbersAndBytesRoundTrip) {
  // Zero bytes at the start, middle and end would cut short a value handled as a C string; the
  // quote and backslash would upset one pasted into SQL unescaped.
  const std::vector<std::uint8_t> bytes{0, 1, 0, 0xFF, '\'', '\\', 0};
  // One third has no exact binary form, so the equality check below passes only if the double
  // comes back with full precision.
  const double third = 1.0 / 3.0;
  Statement insert(*db_, "insert into v (id, i, f, b) values (?, ?, ?, ?)");
  // The smallest 64-bit integer has no positive counterpart, so handling its sign and digits apart
  // could overflow.
  insert.bind_int(1, 1).bind_int(2, std::numeric_limits<std::int64_t>::min()).bind_double(3, third).bind_blob(4, bytes);
  ASSERT_EQ(insert.step(), Step::done) << db_->error().message;
  EXPECT_EQ(db_->changes(), 1);

  Statement select(*db_, "select i, f, b from v where id = ?");
  select.bind_int(1, 1);
  ASSERT_EQ(select.step(), Step::row) << db_->error().message;
  EXPECT_EQ(select.storage_class(0), StorageClass::integer);
  EXPECT_EQ(select.integer(0), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(select.storage_class(1), StorageClass::real);
  EXPECT_EQ(select.real(1), third);
  EXPECT_EQ(select.storage_class(2), StorageClass::blob);
  EXPECT_EQ(select.blob(2), bytes);
  EXPECT_EQ(select.step(), Step::done);
}

TEST_F(PostgresqlValueFormTest, NullsComeBackAsNullInEveryColumn) {
  Statement insert(*db_, "insert into v values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind_int(1, 1);
  // Parameters count from 1 and result columns from 0: 2 to 10 here are the same nine columns as 1
  // to 9 in the loop below, which passes over id.
  for (int p = 2; p <= 10; ++p) insert.bind_null(p);
  ASSERT_EQ(insert.step(), Step::done) << db_->error().message;
  // Unbound parameters are NULL as well.
  Statement unbound(*db_, "insert into v (id, c, n) values (2, ?, ?)");
  ASSERT_EQ(unbound.step(), Step::done) << db_->error().message;

  Statement select(*db_, "select * from v order by id");
  for (int row = 0; row < 2; ++row) {
    ASSERT_EQ(select.step(), Step::row) << db_->error().message;
    for (int column = 1; column < select.column_count(); ++column) {
      EXPECT_TRUE(select.is_null(column)) << row << "," << column;
      EXPECT_EQ(select.storage_class(column), StorageClass::null);
    }
  }
}

TEST_F(PostgresqlValueFormTest, BadBindingsFailTheStepInsteadOfRunning) {
  Statement zero_byte(*db_, "insert into v (id, c) values (1, ?)");
  // The explicit length keeps the zero byte and the b after it; without it the view would end
  // after the a.
  zero_byte.bind_text(1, std::string_view("a\0b", 3));
  EXPECT_EQ(zero_byte.step(), Step::error);
  EXPECT_NE(db_->error().message.find("zero byte"), std::string::npos) << db_->error().message;

  Statement out_of_range(*db_, "insert into v (id) values (?)");
  // The statement has one parameter, so number 2 does not exist, and the step fails although
  // parameter 1 was bound well.
  out_of_range.bind_int(1, 1).bind_int(2, 2);
  EXPECT_EQ(out_of_range.step(), Step::error);

  Statement count(*db_, "select count(*) from v");
  ASSERT_EQ(count.step(), Step::row);
  // Zero rows shows that neither insert reached the table.
  EXPECT_EQ(count.integer(0), 0);
}

TEST_F(PostgresqlValueFormTest, BoundTextIsNeverReadAsSql) {
  // Pasted between quotes, this text would close the literal, drop the table and comment out the
  // rest.
  const std::string hostile = "x'); drop table v; --";
  Statement insert(*db_, "insert into v (id, c) values (1, ?)");
  insert.bind_text(1, hostile);
  ASSERT_EQ(insert.step(), Step::done) << db_->error().message;
  // Binds the same text in a comparison too, so it has to match the stored value as plain data.
  Statement select(*db_, "select c from v where c = ?");
  select.bind_text(1, hostile);
  ASSERT_EQ(select.step(), Step::row) << db_->error().message;
  EXPECT_EQ(select.text(0), hostile);
}

}  // namespace
}  // namespace dataserver::postgresql
