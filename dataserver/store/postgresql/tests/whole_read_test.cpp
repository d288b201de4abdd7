// A query whose rows fit one page is read whole through a statement the
// connection prepared for its text, without a cursor: the server keeps one
// prepared statement per text (a bounded number of them), which survives a
// rollback, is prepared again when a table's new definition changes its
// result, and a read left pending still holds back the commit of what runs
// beside it, as a cursor does.
#include <gtest/gtest.h>

#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::postgresql {
namespace {

class PostgresqlWholeReadTest : public ClusterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClusterTest::SetUp());
    run("create table numbers (n integer primary key, word text)");
    run("insert into numbers select g, 'n' || g from generate_series(1, 1000) g");
  }
  std::int64_t count_of(const std::string& sql) {
    Statement count(*db_, sql, Reading::whole);
    EXPECT_EQ(count.step(), Step::row) << db_->error().message;
    return count.integer(0);
  }
  std::int64_t prepared() { return count_of("select count(*) from pg_prepared_statements"); }
  // Those prepared for the lookup of a word by n (a text this query's own
  // does not hold).
  std::int64_t prepared_lookups() {
    return count_of(
        "select count(*) from pg_prepared_statements where statement like '%from numbers ' || 'where n = $1)%'");
  }
  std::int64_t cursors() { return count_of("select count(*) from pg_cursors where name <> ''"); }
  // The word of row n by key, read to its end.
  std::string word(Statement& lookup, int n) {
    lookup.reset();
    lookup.bind_int(1, n);
    if (lookup.step() != Step::row) return "error: " + db_->error().message;
    std::string found = lookup.text(0);
    return lookup.step() == Step::done ? found : "error: " + db_->error().message;
  }
};

TEST_F(PostgresqlWholeReadTest, LookupsReuseOnePreparedStatementAndOpenNoCursor) {
  Statement lookup(*db_, "select word from numbers where n = ?");
  for (int n : {5, 17, 999}) {
    lookup.reset();
    lookup.bind_int(1, n);
    ASSERT_EQ(lookup.step(), Step::row) << db_->error().message;
    EXPECT_EQ(lookup.text(0), "n" + std::to_string(n));
    EXPECT_EQ(cursors(), 0);
    EXPECT_EQ(lookup.step(), Step::done);
  }
  // Another statement object with the same text uses the same one.
  Statement again(*db_, "select word from numbers where n = ?");
  EXPECT_EQ(word(again, 3), "n3");
  EXPECT_EQ(prepared_lookups(), 1);
  EXPECT_FALSE(db_->in_transaction());
}

TEST_F(PostgresqlWholeReadTest, ManyQueryTextsKeepABoundedNumberPrepared) {
  for (int i = 0; i < 100; ++i) {
    Statement lookup(*db_, "select word from numbers where n = ? and " + std::to_string(i) + " >= 0");
    ASSERT_EQ(word(lookup, i + 1), "n" + std::to_string(i + 1));
  }
  EXPECT_LE(prepared(), 66);  // the bound, with the two counting queries
  // An early text, dropped from the server, is prepared again.
  Statement first(*db_, "select word from numbers where n = ? and 0 >= 0");
  EXPECT_EQ(word(first, 7), "n7");
}

TEST_F(PostgresqlWholeReadTest, SameTextWithOtherValueTypesReadsByEachType) {
  Statement lookup(*db_, "select word from numbers where n = ?");
  EXPECT_EQ(word(lookup, 4), "n4");
  lookup.reset();
  lookup.bind_double(1, 2.5);  // an integer column compared with a real
  EXPECT_EQ(lookup.step(), Step::done) << db_->error().message;
  lookup.reset();
  lookup.bind_double(1, 6.0);
  ASSERT_EQ(lookup.step(), Step::row) << db_->error().message;
  EXPECT_EQ(lookup.text(0), "n6");
  lookup.reset();
  lookup.bind_null(1);
  EXPECT_EQ(lookup.step(), Step::done) << db_->error().message;
  EXPECT_EQ(word(lookup, 8), "n8");
}

TEST_F(PostgresqlWholeReadTest, PreparedInARolledBackTransactionStaysUsable) {
  Statement lookup(*db_, "select word from numbers where n = ?");
  ASSERT_TRUE(db_->begin());
  EXPECT_EQ(word(lookup, 1), "n1");
  ASSERT_TRUE(db_->rollback());
  EXPECT_EQ(word(lookup, 2), "n2");
}

TEST_F(PostgresqlWholeReadTest, FailedQueriesFailTheSameEveryTime) {
  // Refused when prepared, and when run after a good run prepared it.
  Statement bad(*db_, "select no_such_column from numbers where n = ?");
  Statement divide(*db_, "select 10 / (n - 4) from numbers where n = ?");
  ASSERT_TRUE(db_->begin());
  for (int round = 0; round < 2; ++round) {
    bad.reset();
    bad.bind_int(1, 1);
    EXPECT_EQ(bad.step(), Step::error);
    EXPECT_EQ(db_->error().sqlstate, "42703") << db_->error().message;  // undefined_column
    divide.reset();
    divide.bind_int(1, 5);
    ASSERT_EQ(divide.step(), Step::row) << db_->error().message;
    EXPECT_EQ(divide.integer(0), 10);
    divide.reset();
    divide.bind_int(1, 4);
    EXPECT_EQ(divide.step(), Step::error);
    EXPECT_EQ(db_->error().sqlstate, "22012") << db_->error().message;  // division_by_zero
  }
  // Each failed alone: the transaction goes on.
  Statement lookup(*db_, "select word from numbers where n = ?");
  EXPECT_EQ(word(lookup, 9), "n9");
  EXPECT_TRUE(db_->commit()) << db_->error().message;
}

TEST_F(PostgresqlWholeReadTest, NewTableDefinitionIsReadThroughAFreshStatement) {
  run("create table meters (id integer, code integer)");
  run("insert into meters values (1, 42)");
  Statement read(*db_, "select code from meters where id = ?");
  ASSERT_EQ(word(read, 1), "42");
  // The same text and parameter types, a result of another type: outside
  // a transaction, then inside one that goes on after it.
  for (const char* type : {"text", "numeric(10,2)"}) {
    const bool in_transaction = std::string(type) != "text";
    run("drop table meters");
    run(std::string("create table meters (id integer, code ") + type + ")");
    run("insert into meters values (1, '7')");
    if (in_transaction) {
      ASSERT_TRUE(db_->begin());
    }
    EXPECT_EQ(word(read, 1), in_transaction ? "7.00" : "7");
  }
  EXPECT_TRUE(db_->commit()) << db_->error().message;
}

TEST_F(PostgresqlWholeReadTest, ChangeBesidePendingReadCommitsWhenTheReadEnds) {
  Statement read(*db_, "select n from numbers where n <= 3 order by n");
  ASSERT_EQ(read.step(), Step::row) << db_->error().message;
  Statement insert(*db_, "insert into numbers values (?, ?)");
  insert.bind_int(1, 5000).bind_text(2, "late");
  ASSERT_EQ(insert.step(), Step::done) << db_->error().message;
  auto other = connect();
  ASSERT_TRUE(other);
  const auto seen_by_other = [&] {
    Statement seen(*other, "select count(*) from numbers where n = 5000", Reading::whole);
    EXPECT_EQ(seen.step(), Step::row) << other->error().message;
    return seen.integer(0);
  };
  EXPECT_EQ(seen_by_other(), 0);
  int rows = 1;
  while (read.step() == Step::row) ++rows;
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(seen_by_other(), 1);
  EXPECT_FALSE(db_->in_transaction());
}

}  // namespace
}  // namespace dataserver::postgresql
