// Queries are read through a server-side cursor in FETCH pages: every row
// comes back once and in order across page boundaries, the cursor exists
// on the server while rows remain, and it is gone when the run ends.
#include <gtest/gtest.h>

#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::postgresql {
namespace {

class PostgresqlCursorTest : public ClusterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClusterTest::SetUp());
    run("create table numbers (n integer primary key, word text)");
    run("insert into numbers select g, 'n' || g from generate_series(1, 1000) g");
  }
  // Cursors this connection declared (the unnamed portal is the count itself).
  std::int64_t open_cursors() {
    Statement count(*db_, "select count(*) from pg_cursors where name <> ''", Reading::whole);
    EXPECT_EQ(count.step(), Step::row) << db_->error().message;
    return count.integer(0);
  }
};

TEST_F(PostgresqlCursorTest, RowsComeInOrderAcrossPageBoundaries) {
  // Limits around the page size: none, less than a page, exactly one,
  // one more, several pages and a bit.
  const int page = 7;
  for (int limit : {0, 3, 7, 8, 21, 1000}) {
    Statement query(*db_, "select n, word from numbers where n <= ? order by n");
    query.set_page_rows(page);
    query.bind_int(1, limit);
    int seen = 0;
    Step step;
    while ((step = query.step()) == Step::row) {
      ++seen;
      ASSERT_EQ(query.integer(0), seen);
      ASSERT_EQ(query.text(1), "n" + std::to_string(seen));
    }
    EXPECT_EQ(step, Step::done) << db_->error().message;
    EXPECT_EQ(seen, limit);
    EXPECT_EQ(query.step(), Step::done);
  }
}

TEST_F(PostgresqlCursorTest, CursorLivesOnTheServerUntilTheRunEnds) {
  Statement query(*db_, "select n from numbers order by n");
  query.set_page_rows(100);
  ASSERT_EQ(query.step(), Step::row) << db_->error().message;
  EXPECT_EQ(open_cursors(), 1);
  EXPECT_FALSE(db_->in_transaction());  // the cursor's transaction is not the caller's
  query.reset();
  EXPECT_EQ(open_cursors(), 0);

  // Read again from the start with the same bindings.
  int rows = 0;
  while (query.step() == Step::row) ++rows;
  EXPECT_EQ(rows, 1000);
  EXPECT_EQ(open_cursors(), 0);
}

TEST_F(PostgresqlCursorTest, WritesBesideAnOpenCursorAreCommittedWhenItCloses) {
  Statement query(*db_, "select n from numbers order by n");
  query.set_page_rows(10);
  ASSERT_EQ(query.step(), Step::row);
  Statement insert(*db_, "insert into numbers values (?, ?)");
  insert.bind_int(1, 5000).bind_text(2, "late");
  ASSERT_EQ(insert.step(), Step::done) << db_->error().message;
  while (query.step() == Step::row) {
  }
  auto other = connect();
  ASSERT_TRUE(other);
  Statement seen(*other, "select word from numbers where n = 5000");
  ASSERT_EQ(seen.step(), Step::row) << other->error().message;
  EXPECT_EQ(seen.text(0), "late");
}

TEST_F(PostgresqlCursorTest, FailedCommitAtTheCursorsEndIsAnError) {
  run("create table tags (tag text unique deferrable initially deferred)");
  run("insert into tags values ('a')");
  Statement query(*db_, "select n from numbers where n <= 3");
  ASSERT_EQ(query.step(), Step::row);
  // Checked only when the cursor's transaction commits.
  Statement insert(*db_, "insert into tags values (?)");
  insert.bind_text(1, "a");
  ASSERT_EQ(insert.step(), Step::done) << db_->error().message;
  Step step;
  while ((step = query.step()) == Step::row) {
  }
  EXPECT_EQ(step, Step::error);
  EXPECT_EQ(db_->error().kind, ErrorKind::duplicate_key) << db_->error().message;
  Statement count(*db_, "select count(*) from tags");
  ASSERT_EQ(count.step(), Step::row);
  EXPECT_EQ(count.integer(0), 1);
}

TEST_F(PostgresqlCursorTest, CursorEndsWithTheCallersTransaction) {
  ASSERT_TRUE(db_->begin());
  Statement query(*db_, "select n from numbers order by n");
  query.set_page_rows(5);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(query.step(), Step::row);
  ASSERT_TRUE(db_->commit()) << db_->error().message;
  EXPECT_EQ(query.step(), Step::error);
  EXPECT_NE(db_->error().message.find("cursor"), std::string::npos) << db_->error().message;
}

TEST_F(PostgresqlCursorTest, FailedQueryLeavesNoTransactionOpen) {
  Statement bad(*db_, "select n / (n - 10) from numbers order by n");
  bad.set_page_rows(100);
  EXPECT_EQ(bad.step(), Step::error);
  EXPECT_EQ(db_->error().sqlstate, "22012");  // division_by_zero
  // The connection is usable at once.
  EXPECT_EQ(open_cursors(), 0);
  Statement good(*db_, "select count(*) from numbers");
  ASSERT_EQ(good.step(), Step::row) << db_->error().message;
  EXPECT_EQ(good.integer(0), 1000);
}

}  // namespace
}  // namespace dataserver::postgresql
