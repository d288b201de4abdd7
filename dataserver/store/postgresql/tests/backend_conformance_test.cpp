// The backend interface keeps one meaning on every backend: the same cases
// run on SQLite, the reference, and on PostgreSQL through its adapter.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/postgresql/backend_connection.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "dataserver/store/value_functions.h"

namespace dataserver {
namespace {

using store::Step;
using store::ValueKind;

// Runs each case once per backend on a database made afresh for it. SetUp prepares a temporary
// file or a schema of its own, connects through the store interface and creates the tables;
// TearDown lets the connection go before it removes the storage. The cases prepare, bind and step
// statements on db_, and many open a second connection to see what has been committed or who has
// to wait. SQL that differs between backends comes mostly from the dialect, so that one set of
// expectations serves both.
enum class BackendKind { sqlite, postgresql };

// Serves as a lock wait in one case and as a time limit in another, so it must stay far below the
// running time of kLongQuery.
constexpr std::uint32_t kShortWaitMs = 100;
// Generates its billion rows itself, so it outlasts the time limit even on empty tables.
constexpr const char* kLongQuery =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000000) SELECT count(*) FROM n";

class BackendConformanceTest : public ::testing::TestWithParam<BackendKind> {
 protected:
  // A fatal failure here, also one inside run(), makes GoogleTest skip the test body but still
  // call TearDown, which therefore copes with members that were never set.
  void SetUp() override {
    if (GetParam() == BackendKind::sqlite) {
      // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
      // and not a pointer to a literal.
      char folder[] = "/tmp/brenvox-conformance.XXXXXX";
      ASSERT_TRUE(::mkdtemp(folder));
      folder_ = folder;
      // SQLite takes an empty file for an empty database, so the read_write open in connect()
      // finds one at this path.
      std::ofstream(folder_ + "/test.db").close();
    } else {
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      schema_ = "c" + std::to_string(::getpid()) + "_" + std::to_string(test->line());
      postgresql::Error error;
      // A connection apart from db_ creates and drops the schema, so that it exists before db_
      // opens on it and can be dropped after db_ is gone.
      admin_ = postgresql::Connection::open(postgresql::test_cluster_conninfo(), &error);
      ASSERT_TRUE(admin_) << error.message;
      admin_->drop_schema(schema_);  // left by a killed run of the same process id
      ASSERT_TRUE(admin_->create_schema(schema_)) << admin_->error().message;
    }
    db_ = connect();
    ASSERT_TRUE(db_);
    const bool pg = GetParam() == BackendKind::postgresql;
    // PostgreSQL tables have no built-in rowid, so the dialect adds a column for it. In SQLite the
    // code is UNIQUE and not INTEGER PRIMARY KEY, which would make it an alias of the rowid and
    // let a mix-up of the two pass unnoticed.
    run(pg ? "CREATE TABLE items (code integer NOT NULL UNIQUE, name text, amount double precision, data bytea, " +
                 dialect().row_identifier_definition() + ")"
           : "CREATE TABLE items (code INTEGER NOT NULL UNIQUE, name TEXT, amount REAL, data BLOB)");
    run("CREATE TABLE catalog_objects (name TEXT)");
    if (pg) {
      // The function goes first, since PostgreSQL refuses a trigger whose function does not exist.
      // The cases on data_version() rely on this trigger when they change catalog_objects.
      run(postgresql::catalog_notice_function_sql());
      run(postgresql::catalog_notice_trigger_sql("catalog_objects"));
    }
  }

  void TearDown() override {
    // Closed before anything is removed: a transaction still open here after a failed test could
    // hold locks that the schema's drop would wait for.
    db_.reset();
    if (admin_) {
      EXPECT_TRUE(admin_->drop_schema(schema_)) << admin_->error().message;
    }
    if (!folder_.empty()) {
      // rmdir removes only an empty folder, so the files SQLite may leave beside the database go
      // too. Removing one that is not there merely fails, and the result is ignored.
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((folder_ + "/test.db" + suffix).c_str());
      ::rmdir(folder_.c_str());
    }
  }

  const SqlDialect& dialect() const {
    return GetParam() == BackendKind::sqlite ? sqlite_dialect() : postgresql_dialect();
  }

  // Each call opens a further connection to the same database, which is how the cases get their
  // second observer. The check is an EXPECT because GoogleTest's ASSERT macros need a function
  // that returns void.
  std::unique_ptr<store::Connection> connect() {
    std::string error;
    auto db = GetParam() == BackendKind::sqlite
                  ? sqlite::open_database(folder_ + "/test.db", sqlite::OpenMode::read_write, &error)
                  : postgresql::open_test_database(schema_, &error);
    EXPECT_TRUE(db) << error;
    return db;
  }

  // A failed ASSERT leaves this helper alone; a test body that called it carries on with its next
  // line, already marked as failed.
  void run(const std::string& sql) {
    std::string error;
    ASSERT_TRUE(db_->execute(sql, &error)) << sql << ": " << error;
  }

  // Hands back the step's result instead of checking it, since some cases want the insert to fail.
  // Success is done, not row, also when the dialect's suffix asks for the new row's identifier.
  Step insert(store::Connection& db, std::int64_t code, std::string_view name = "item") {
    auto s = db.prepare("INSERT INTO items (code, name) VALUES (?, ?)" + dialect().inserted_row_identifier());
    return s->bind(1, code).bind(2, name).step();
  }

  // The table name is joined into the text because SQL has no parameters for names. A new
  // statement on every call sees what the connection can read at that moment.
  std::int64_t count(store::Connection& db, const std::string& table = "items") {
    auto s = db.prepare("SELECT count(*) FROM " + table);
    EXPECT_EQ(s->step(), Step::row) << db.last_error();
    return s->number(0);
  }

  // Reads the identifier back from the table, so that last_insert_id() is compared with what was
  // stored and not with a guessed number. The unique code makes it one row at most.
  std::int64_t row_id_of(std::int64_t code) {
    auto s = db_->prepare("SELECT " + dialect().row_identifier() + " FROM items WHERE code = ?");
    EXPECT_EQ(s->bind(1, code).step(), Step::row) << db_->last_error();
    return s->number(0);
  }

  std::string folder_, schema_;
  std::unique_ptr<postgresql::Connection> admin_;
  std::unique_ptr<store::Connection> db_;
};

TEST_P(BackendConformanceTest, BindsAndReadsEveryKind) {
  // The zero bytes would cut the value short if it were handled as a C string, and 255 never
  // occurs in UTF-8, so it would not pass as text.
  const std::vector<std::uint8_t> bytes{0, 1, 0, 255};
  const std::string name = "caf\xc3\xa9";  // UTF-8, as the store keeps texts
  auto put = db_->prepare("INSERT INTO items (code, name, amount, data) VALUES (?, ?, ?, ?)" +
                          dialect().inserted_row_identifier());
  ASSERT_EQ(put->bind(1, std::int64_t{1}).bind(2, name).bind_double(3, 2.5).bind_blob(4, bytes).step(), Step::done)
      << db_->last_error();
  // Ends the first run so that the statement can be bound and stepped again; all four parameters
  // are bound anew, so nothing of the first row carries over.
  put->reset();
  ASSERT_EQ(put->bind(1, std::int64_t{2}).bind_null(2).bind_null(3).bind_null(4).step(), Step::done);

  auto get = db_->prepare("SELECT code, name, amount, data FROM items ORDER BY code");
  ASSERT_EQ(get->step(), Step::row) << db_->last_error();
  EXPECT_EQ(get->column_count(), 4);
  EXPECT_EQ(get->kind(0), ValueKind::integer);
  EXPECT_EQ(get->number(0), 1);
  EXPECT_EQ(get->kind(1), ValueKind::text);
  EXPECT_EQ(get->text(1), name);
  EXPECT_EQ(get->kind(2), ValueKind::real);
  EXPECT_EQ(get->real(2), 2.5);
  EXPECT_EQ(get->kind(3), ValueKind::blob);
  EXPECT_EQ(get->blob(3), bytes);
  ASSERT_EQ(get->step(), Step::row);
  // Starts at column 1 because code is NOT NULL and holds 2 in this row.
  for (int column = 1; column < 4; ++column) EXPECT_TRUE(get->is_null(column)) << column;
  EXPECT_EQ(get->step(), Step::done);

  // Aggregates and comparisons read as the store of integers and reals
  // answers them.
  auto sums = db_->prepare("SELECT count(*), sum(code), avg(code), code < 5 FROM items GROUP BY code < 5");
  // Codes 1 and 2 are both below 5 and form a single group: count 2, sum 3, average 1.5,
  // comparison 1. PostgreSQL itself types the average as numeric and the comparison as boolean, so
  // its adapter has to turn them into a real and an integer.
  ASSERT_EQ(sums->step(), Step::row) << db_->last_error();
  EXPECT_EQ(sums->kind(0), ValueKind::integer);
  EXPECT_EQ(sums->number(0), 2);
  EXPECT_EQ(sums->kind(1), ValueKind::integer);
  EXPECT_EQ(sums->number(1), 3);
  EXPECT_EQ(sums->kind(2), ValueKind::real);
  EXPECT_EQ(sums->real(2), 1.5);
  EXPECT_EQ(sums->kind(3), ValueKind::integer);
  EXPECT_EQ(sums->number(3), 1);
}

// PostgreSQL by itself refuses every further statement of a transaction once one has failed, until
// a rollback; the adapter has to confine the failure to its statement, as SQLite does. Here codes
// 1, 2 and 3 survive the refused duplicate, and the second connection counts 0 before the commit
// and 3 after it.
TEST_P(BackendConformanceTest, AFailedStatementLeavesTheRestOfItsTransaction) {
  auto other = connect();
  ASSERT_TRUE(db_->begin_write(nullptr));
  EXPECT_TRUE(db_->in_transaction());
  ASSERT_EQ(insert(*db_, 1), Step::done) << db_->last_error();
  ASSERT_EQ(insert(*db_, 2), Step::done) << db_->last_error();
  EXPECT_EQ(insert(*db_, 1), Step::error);
  EXPECT_EQ(db_->last_error_kind(), store::ErrorKind::duplicate_key);
  ASSERT_EQ(insert(*db_, 3), Step::done) << db_->last_error();
  EXPECT_EQ(count(*other), 0);
  std::string error;
  ASSERT_TRUE(db_->commit(&error)) << error;
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ(count(*other), 3);
  EXPECT_TRUE(db_->commit(&error));  // none open

  // A refused definition inside a transaction fails alone too.
  ASSERT_TRUE(db_->begin_write(nullptr));
  EXPECT_FALSE(db_->execute("CREATE TABLE items (code INTEGER)", &error));
  // Succeeds only if the transaction outlived the refused CREATE TABLE. The rollback then takes
  // code 4 away again, so the count stays at 3.
  ASSERT_EQ(insert(*db_, 4), Step::done) << db_->last_error();
  ASSERT_TRUE(db_->rollback(&error)) << error;
  EXPECT_EQ(count(*other), 3);
}

TEST_P(BackendConformanceTest, AFailedQueryLeavesTheRestOfItsTransaction) {
  auto other = connect();
  ASSERT_TRUE(db_->begin_write(nullptr));
  // More rows than one page of a cursor, so that a query also fails on a
  // later page and an open cursor reads on past a failed change.
  constexpr std::int64_t kRows = 600;
  // With the default page of 256 rows this code falls in the second page, rows 257 to 512, so the
  // division by zero comes up after rows have already been handed out.
  constexpr std::int64_t kFailingCode = 500;
  for (std::int64_t code = 1; code <= kRows; ++code) ASSERT_EQ(insert(*db_, code), Step::done) << db_->last_error();

  EXPECT_EQ(db_->prepare("SELECT missing FROM items")->step(), Step::error);  // fails as it starts
  const std::string divisor = "(code - " + std::to_string(kFailingCode) + ")";
  auto failing = db_->prepare("SELECT " + dialect().quotient("1000", divisor, false) + " FROM items ORDER BY code");
  Step step = Step::row;
  while (step == Step::row) step = failing->step();
  EXPECT_EQ(step, Step::error);
  EXPECT_EQ(db_->last_error(), store::kDivideByZeroMessage);
  // The dot destroys the statement itself, whereas an arrow, as in put->reset(), only ends its run
  // and keeps it for another.
  failing.reset();

  auto reading = db_->prepare("SELECT code FROM items ORDER BY code");
  ASSERT_EQ(reading->step(), Step::row) << db_->last_error();
  EXPECT_EQ(insert(*db_, 1), Step::error);  // a duplicate, while the cursor is open
  // Starts at 1 for the row already taken above; the loop adds the other 599.
  std::int64_t read = 1;
  while ((step = reading->step()) == Step::row) ++read;
  EXPECT_EQ(step, Step::done) << db_->last_error();
  EXPECT_EQ(read, kRows);
  reading.reset();

  // Shows that the transaction still takes changes after three failures, which makes the committed
  // total 601.
  ASSERT_EQ(insert(*db_, kRows + 1), Step::done) << db_->last_error();
  std::string error;
  ASSERT_TRUE(db_->commit(&error)) << error;
  EXPECT_EQ(count(*other), kRows + 1);
}

// PostgreSQL allows SAVEPOINT only inside a transaction, while SQLite lets it begin one, so the
// adapter has to open a transaction for the outermost savepoint and commit it at that savepoint's
// release.
TEST_P(BackendConformanceTest, ASavepointBeginsATransactionThatItsReleaseCommits) {
  auto other = connect();
  std::string error;
  ASSERT_TRUE(db_->execute("SAVEPOINT definition", &error)) << error;
  EXPECT_TRUE(db_->in_transaction());
  ASSERT_EQ(insert(*db_, 1), Step::done) << db_->last_error();
  ASSERT_TRUE(db_->execute("SAVEPOINT inner_change", &error)) << error;
  ASSERT_EQ(insert(*db_, 2), Step::done) << db_->last_error();
  // Undoes code 2 but leaves the savepoint in place, which is why a RELEASE of the same name
  // follows. Only code 1 is left to commit.
  ASSERT_TRUE(db_->execute("ROLLBACK TO inner_change", &error)) << error;
  ASSERT_TRUE(db_->execute("RELEASE inner_change", &error)) << error;
  EXPECT_TRUE(db_->in_transaction());
  ASSERT_TRUE(db_->execute("RELEASE definition", &error)) << error;
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ(count(*other), 1);
}

TEST_P(BackendConformanceTest, ReportsTheLastInsertedRowAndTheRowsChanged) {
  ASSERT_EQ(insert(*db_, 10), Step::done) << db_->last_error();
  ASSERT_EQ(insert(*db_, 20), Step::done) << db_->last_error();
  EXPECT_EQ(db_->last_insert_id(), row_id_of(20));
  EXPECT_EQ(db_->rows_changed(), 1);

  ASSERT_TRUE(db_->begin_write(nullptr));
  ASSERT_EQ(insert(*db_, 30), Step::done) << db_->last_error();
  EXPECT_EQ(db_->last_insert_id(), row_id_of(30));
  ASSERT_TRUE(db_->commit(nullptr));

  auto update = db_->prepare("UPDATE items SET name = ? WHERE code >= ?");
  ASSERT_EQ(update->bind(1, "renamed").bind(2, std::int64_t{20}).step(), Step::done) << db_->last_error();
  // Codes 20 and 30 match, 10 does not.
  EXPECT_EQ(db_->rows_changed(), 2);
  auto remove = db_->prepare("DELETE FROM items WHERE code = ?");
  ASSERT_EQ(remove->bind(1, std::int64_t{10}).step(), Step::done);
  EXPECT_EQ(db_->rows_changed(), 1);
  remove->reset();
  ASSERT_EQ(remove->bind(1, std::int64_t{99}).step(), Step::done);
  // A statement that matches nothing must set the count to 0 and not leave the 1 of the delete
  // before it.
  EXPECT_EQ(db_->rows_changed(), 0);
}

// A statement the connection keeps comes back ready for a new run each
// time; one that failed for want of its table runs once the table is there.
TEST_P(BackendConformanceTest, AKeptStatementIsHandedOutResetAndAFailedOneIsPreparedAgain) {
  const std::string sql = "SELECT count(*) FROM later WHERE code >= ?";
  EXPECT_EQ(db_->reused(sql).bind(1, std::int64_t{0}).step(), Step::error);
  run("CREATE TABLE later (code INTEGER)");
  run("INSERT INTO later VALUES (1), (2), (3)");
  // The table holds 1, 2 and 3, so counting from 2 gives 4 - 2 = 2 rows, from 3 one and from 1
  // three. The loop neither resets the statement nor steps it to done, so each round depends on
  // reused() to end the run before.
  for (const std::int64_t from : {2, 3, 1}) {
    store::Statement& s = db_->reused(sql);
    ASSERT_EQ(s.bind(1, from).step(), Step::row) << db_->last_error();
    EXPECT_EQ(s.number(0), 4 - from);
  }
  EXPECT_EQ(&db_->reused(sql), &db_->reused(sql));
}

// A query that asks no order reads a table's rows as they were stored; an
// updated row keeps its place (PostgreSQL writes it anew at the heap's end).
TEST_P(BackendConformanceTest, AnUpdatedRowKeepsItsPlaceInTheStoredOrder) {
  // The row updated below is the first one stored, so one that moved to the end would give 10, 20,
  // 30 instead of 30, 10, 20.
  for (const std::int64_t code : {30, 10, 20}) ASSERT_EQ(insert(*db_, code), Step::done) << db_->last_error();
  auto update = db_->prepare("UPDATE items SET name = ? WHERE code = ?");
  ASSERT_EQ(update->bind(1, "renamed").bind(2, std::int64_t{30}).step(), Step::done) << db_->last_error();
  // May be empty, for a backend that needs no ORDER BY to read rows in stored order.
  const std::string order = dialect().stored_order("t0");
  auto s = db_->prepare("SELECT t0.code, t0.name FROM items AS t0" + (order.empty() ? "" : " ORDER BY " + order));
  std::vector<std::int64_t> codes;
  for (Step step; (step = s->step()) != Step::done;) {
    // Leaves the test on an error, which would otherwise keep the loop from reaching done.
    ASSERT_EQ(step, Step::row) << db_->last_error();
    codes.push_back(s->number(0));
  }
  EXPECT_EQ(codes, (std::vector<std::int64_t>{30, 10, 20}));
}

TEST_P(BackendConformanceTest, AWriteThatWaitsTooLongEndsAsLocked) {
  ASSERT_EQ(insert(*db_, 1), Step::done);
  // The transaction stays open until the last line, so the updated row is still locked when the
  // second connection tries to write it.
  ASSERT_TRUE(db_->begin_write(nullptr));
  auto hold = db_->prepare("UPDATE items SET name = 'held' WHERE code = 1");
  ASSERT_EQ(hold->step(), Step::done) << db_->last_error();

  auto other = connect();
  other->set_lock_wait(kShortWaitMs);
  auto wait = other->prepare("UPDATE items SET name = 'waited' WHERE code = 1");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(wait->step(), Step::error);
  EXPECT_EQ(other->last_error_kind(), store::ErrorKind::locked) << other->last_error();
  // Half the wait, 50 ms, leaves room for coarse timers and still tells a real wait from an
  // immediate refusal.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kShortWaitMs / 2));
  ASSERT_TRUE(db_->commit(nullptr));
}

TEST_P(BackendConformanceTest, AWriteWithNoLockWaitFailsAtOnce) {
  ASSERT_EQ(insert(*db_, 1), Step::done);
  ASSERT_TRUE(db_->begin_write(nullptr));
  auto hold = db_->prepare("UPDATE items SET name = 'held' WHERE code = 1");
  ASSERT_EQ(hold->step(), Step::done) << db_->last_error();

  auto other = connect();
  // Zero has to mean no wait at all. PostgreSQL's own lock_timeout reads 0 as no limit, so the
  // adapter cannot hand the number on unchanged.
  other->set_lock_wait(0);
  auto wait = other->prepare("UPDATE items SET name = 'waited' WHERE code = 1");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(wait->step(), Step::error);
  EXPECT_EQ(other->last_error_kind(), store::ErrorKind::locked) << other->last_error();
  // Far below any wait a held row would cause, and loose enough for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(db_->commit(nullptr));
}

TEST_P(BackendConformanceTest, AStatementPastItsTimeLimitIsInterrupted) {
  db_->set_time_limit(kShortWaitMs);
  auto slow = db_->prepare(kLongQuery);
  EXPECT_EQ(slow->step(), Step::error);
  EXPECT_EQ(db_->last_error_kind(), store::ErrorKind::interrupted) << db_->last_error();
  slow->reset();
  // Zero lifts the limit again; the count after it shows that the connection still works once a
  // statement was interrupted.
  db_->set_time_limit(0);
  EXPECT_EQ(count(*db_), 0);
}

// SQLite's own division by zero yields NULL and PostgreSQL's raises a message of its own, so the
// dialect's expressions must bring both to the same error text.
TEST_P(BackendConformanceTest, ValueErrorsCarryTheMessagesOfDalCodes) {
  const struct {
    std::string sql;
    std::string_view message;
  } cases[] = {
      {"SELECT " + dialect().quotient("code", "0", false) + " FROM items", store::kDivideByZeroMessage},
      {"SELECT " + dialect().remainder("code", "0") + " FROM items", store::kDivideByZeroMessage},
  };
  // Without a row the expressions would never be evaluated and the queries would end without an
  // error.
  ASSERT_EQ(insert(*db_, 7), Step::done);
  for (const auto& c : cases) {
    auto s = db_->prepare(c.sql);
    EXPECT_EQ(s->step(), Step::error) << c.sql;
    EXPECT_EQ(db_->last_error(), c.message) << c.sql;
  }
}

// Connections of one process see a catalog change as soon as its commit
// has returned, whether it committed a transaction or a single statement.
TEST_P(BackendConformanceTest, AnotherConnectionSeesACommittedCatalogChangeAtOnce) {
  auto other = connect();
  // Versions are compared only for equal or different; the number itself and the size of a change
  // carry no meaning here.
  std::int64_t before = other->data_version();
  EXPECT_EQ(other->data_version(), before);
  ASSERT_TRUE(db_->begin_write(nullptr));
  run("INSERT INTO catalog_objects (name) VALUES ('new table')");
  EXPECT_EQ(other->data_version(), before);  // not committed yet
  ASSERT_TRUE(db_->commit(nullptr));
  EXPECT_NE(other->data_version(), before);

  before = other->data_version();
  auto add = db_->prepare("INSERT INTO catalog_objects (name) VALUES ('new view')");
  ASSERT_EQ(add->step(), Step::done) << db_->last_error();
  EXPECT_NE(other->data_version(), before);
}

// No one else commits while a connection holds the write lock, so the
// version it reads then may be kept; a commit elsewhere between two of its
// transactions still shows in the next, whether the first committed or
// rolled back, with no question asked in between.
TEST_P(BackendConformanceTest, AWriterSeesACatalogChangeMadeBetweenItsTransactions) {
  auto other = connect();
  // Commits at once, as db_ has no transaction open, and so always falls between two transactions
  // of the other connection.
  const auto catalog_change = [&] {
    auto add = db_->prepare("INSERT INTO catalog_objects (name) VALUES ('new table')");
    ASSERT_EQ(add->step(), Step::done) << db_->last_error();
  };
  ASSERT_TRUE(other->begin_write(nullptr));
  std::int64_t before = other->data_version();
  EXPECT_EQ(other->data_version(), before);
  ASSERT_TRUE(other->commit(nullptr));
  catalog_change();
  ASSERT_TRUE(other->begin_write(nullptr));
  EXPECT_NE(other->data_version(), before);
  // Read inside the second transaction, so that the rollback, like the commit before it, has to
  // make the connection drop a version it kept.
  before = other->data_version();
  ASSERT_TRUE(other->rollback(nullptr));
  catalog_change();
  ASSERT_TRUE(other->begin_write(nullptr));
  EXPECT_NE(other->data_version(), before);
  ASSERT_TRUE(other->rollback(nullptr));
}

// A reading request may keep the snapshot its version question took: a
// writer elsewhere goes on meanwhile, and once the snapshot is let go the
// holder sees the change, in its reads and in the version. SQLite keeps
// the snapshot (its databases keep a write-ahead log, whose readers hold
// up no writer); PostgreSQL reads the newest state at every statement.
TEST_P(BackendConformanceTest, AHeldVersionSnapshotHoldsUpNoWriterAndShowsTheChangeOnceLetGo) {
  // A new SQLite database starts with a rollback journal, where a reader keeps a writer from
  // committing, so the mode is changed before the snapshot is taken.
  if (GetParam() == BackendKind::sqlite) run("PRAGMA journal_mode=WAL");
  auto other = connect();
  // With no wait allowed, a writer held up by the snapshot fails at once and does not hide the
  // fault behind a delay.
  other->set_lock_wait(0);
  const std::int64_t before = db_->data_version_held();
  auto add = other->prepare("INSERT INTO catalog_objects (name) VALUES ('new table')");
  ASSERT_EQ(add->step(), Step::done) << other->last_error();
  if (GetParam() == BackendKind::sqlite) {
    // The insert has been committed by now, so 0 shows that db_ still reads from its older
    // snapshot.
    EXPECT_EQ(count(*db_, "catalog_objects"), 0);
  }
  db_->release_snapshot();
  EXPECT_EQ(count(*db_, "catalog_objects"), 1);
  EXPECT_NE(db_->data_version(), before);
  // Let go twice, or with none held, is harmless.
  db_->release_snapshot();
  EXPECT_EQ(db_->data_version_held(), db_->data_version());
}

TEST_P(BackendConformanceTest, LongValuesAreReadAndWrittenInRanges) {
  auto put = db_->prepare("INSERT INTO items (code, data) VALUES (1, ?)" + dialect().inserted_row_identifier());
  // The temporary vector lives until the end of the whole expression, so its bytes are still there
  // when step() runs.
  ASSERT_EQ(put->bind_blob(1, std::vector<std::uint8_t>(10, 0)).step(), Step::done) << db_->last_error();
  const store::ValueCell cell{"items", "data", db_->last_insert_id()};
  EXPECT_EQ(db_->value_size(cell), 10u);
  const std::vector<std::uint8_t> abc{'a', 'b', 'c'};
  // Offsets count from 0 and the value keeps its length: bytes 3 to 5 of the ten are replaced.
  ASSERT_TRUE(db_->write_value(cell, 3, abc)) << db_->last_error();
  std::vector<std::uint8_t> out(5);
  // The size of out sets how much is read: five bytes from offset 2 are bytes 2 to 6, which is a
  // zero, the three letters and a zero.
  ASSERT_TRUE(db_->read_value(cell, 2, out));
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 'a', 'b', 'c', 0}));
  EXPECT_FALSE(db_->write_value(cell, 8, abc));  // passes the end
  // 8 + 5 passes the ten bytes just as 8 + 3 does in the write above; a range that does not fit is
  // refused, not shortened.
  EXPECT_FALSE(db_->read_value(cell, 8, out));
  EXPECT_FALSE(db_->value_size({"items", "data", cell.row + 100}));
  EXPECT_GT(db_->longest_value(), 1000000u);
}

TEST_P(BackendConformanceTest, CheckpointAndTableCheckSucceedOnASoundDatabase) {
  ASSERT_EQ(insert(*db_, 1), Step::done);
  std::string error;
  EXPECT_TRUE(db_->checkpoint(&error)) << error;
  EXPECT_EQ(db_->table_faults("items"), "");
}

// The returned names end each test's full name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Backends, BackendConformanceTest,
                         ::testing::Values(BackendKind::sqlite, BackendKind::postgresql),
                         [](const ::testing::TestParamInfo<BackendKind>& info) {
                           return info.param == BackendKind::sqlite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace
}  // namespace dataserver
