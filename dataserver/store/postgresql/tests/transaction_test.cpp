// Transactions and their failures as a second client sees them: rollback,
// a row lock waited on until lock_timeout, statement_timeout, a client
// killed inside a transaction, and the error kinds of broken rules.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::postgresql {
namespace {

using Clock = std::chrono::steady_clock;

// Drives transactions on db_ and judges them by row counts, often from a second connection, and by
// the kind left in error(). Each test starts with one committed account, id 1, so a count of 1
// means that nothing was added. The helpers take the connection as a parameter because they serve
// db_, a second session and a forked child. A statement joins the transaction open on its
// connection, so the order of begin, statement and commit or rollback decides what others see.
class PostgresqlTransactionTest : public ClusterTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ClusterTest::SetUp());
    run("create table accounts (id integer primary key, amount numeric(12,2) not null)");
    run("insert into accounts values (1, 10.00)");
  }
  static std::int64_t count_rows(Connection& connection) {
    Statement count(connection, "select count(*) from accounts");
    EXPECT_EQ(count.step(), Step::row) << connection.error().message;
    return count.integer(0);
  }
  // Returns the step's result unchecked, since some callers want the insert to fail: id 1 is
  // already taken.
  static Step insert_account(Connection& connection, std::int64_t id) {
    Statement insert(connection, "insert into accounts values (?, 0)");
    insert.bind_int(1, id);
    return insert.step();
  }
};

TEST_F(PostgresqlTransactionTest, RollbackLeavesNothingAndCommitIsSeenByOthers) {
  auto other = connect();
  ASSERT_TRUE(other);
  ASSERT_TRUE(db_->begin());
  EXPECT_TRUE(db_->in_transaction());
  ASSERT_EQ(insert_account(*db_, 2), Step::done) << db_->error().message;
  EXPECT_EQ(count_rows(*other), 1);  // not yet committed
  ASSERT_TRUE(db_->rollback());
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ(count_rows(*db_), 1);

  ASSERT_TRUE(db_->begin());
  ASSERT_EQ(insert_account(*db_, 3), Step::done);
  ASSERT_TRUE(db_->commit());
  // Row 3 joins row 1; row 2 was rolled back, so the count is 2 and not 3.
  EXPECT_EQ(count_rows(*other), 2);
  EXPECT_FALSE(db_->commit());  // nothing open any more
}

// The session's formats sent inside a transaction that rolls back are
// undone with it: the next statement's setting sends them again.
TEST_F(PostgresqlTransactionTest, FormatsUndoneByARollbackAreSentAgain) {
  // Asks the server for the setting, so the check covers what the session really holds and not
  // what the client remembers sending.
  const auto point = [&] {
    Statement read(*db_, "select current_setting('dal.point')");
    EXPECT_EQ(read.step(), Step::row) << db_->error().message;
    return read.text(0);
  };
  brenvox::wire::SessionFormats dot, comma;
  comma.number.point = ',';
  ASSERT_TRUE(db_->set_session_formats(dot));
  ASSERT_TRUE(db_->begin());
  ASSERT_TRUE(db_->set_session_formats(comma));
  EXPECT_EQ(point(), ",");
  ASSERT_TRUE(db_->rollback());
  // These are the formats of the last call. If the connection skipped them as already sent, the
  // server would stay on the value the rollback restored.
  ASSERT_TRUE(db_->set_session_formats(comma));
  EXPECT_EQ(point(), ",");
}

TEST_F(PostgresqlTransactionTest, AFailedStatementFailsAloneInATransaction) {
  ASSERT_TRUE(db_->begin());
  ASSERT_EQ(insert_account(*db_, 2), Step::done) << db_->error().message;
  // PostgreSQL refuses further commands in a transaction once one has failed. The insert of row 3
  // below can succeed only if each failure before it was undone by itself.
  EXPECT_EQ(insert_account(*db_, 1), Step::error);  // duplicate key
  EXPECT_EQ(db_->error().kind, ErrorKind::duplicate_key) << db_->error().message;
  Statement missing(*db_, "select missing from accounts");
  EXPECT_EQ(missing.step(), Step::error);
  // exec_alone keeps the failure to this one command; a plain exec that fails spoils the whole
  // transaction, as the next test shows.
  EXPECT_FALSE(db_->exec_alone("select missing from accounts"));
  ASSERT_EQ(insert_account(*db_, 3), Step::done) << db_->error().message;
  ASSERT_TRUE(db_->commit()) << db_->error().message;
  EXPECT_EQ(count_rows(*db_), 3);
}

TEST_F(PostgresqlTransactionTest, CommitAfterAFailedCommandFailsAndKeepsNothing) {
  ASSERT_TRUE(db_->begin());
  ASSERT_EQ(insert_account(*db_, 2), Step::done) << db_->error().message;
  EXPECT_FALSE(db_->exec("insert into accounts values (1, 0)"));  // duplicate key, not run alone
  // The server answers the COMMIT of a failed transaction with a rollback rather than an error, so
  // commit() has to notice that and return false. Row 2 is lost with it.
  EXPECT_FALSE(db_->commit());
  EXPECT_NE(db_->error().message.find("rolled back"), std::string::npos) << db_->error().message;
  EXPECT_FALSE(db_->in_transaction());
  EXPECT_EQ(count_rows(*db_), 1);
}

TEST_F(PostgresqlTransactionTest, WaitingOnARowLockEndsAsLockedAfterTheLockTimeout) {
  auto other = connect();
  ASSERT_TRUE(other);
  ASSERT_TRUE(db_->begin());
  // Takes the lock on row 1 and holds it until the commit below.
  ASSERT_TRUE(db_->exec("update accounts set amount = 20 where id = 1"));

  ASSERT_TRUE(other->set_lock_timeout(300));
  const auto start = Clock::now();
  Statement update(*other, "update accounts set amount = ? where id = 1");
  update.bind_text(1, "30.00", TextForm::numeric);
  EXPECT_EQ(update.step(), Step::error);
  const auto waited = Clock::now() - start;
  EXPECT_EQ(other->error().kind, ErrorKind::locked) << other->error().message;
  // The limit is 300 ms. The lower bound shows that the update did wait, with some slack for
  // timing, and the upper one that the limit ended the wait.
  EXPECT_GE(waited, std::chrono::milliseconds(250));
  EXPECT_LT(waited, std::chrono::seconds(5));

  // Releases the row lock. The update is then stepped again without a reset or a new binding, so a
  // failed step must leave the statement ready to run with 30.00 still bound.
  ASSERT_TRUE(db_->commit());
  // With the lock gone, the same statement goes through.
  EXPECT_EQ(update.step(), Step::done) << other->error().message;
}

TEST_F(PostgresqlTransactionTest, StatementTimeLimitInterrupts) {
  ASSERT_TRUE(db_->set_statement_timeout(200));
  const auto start = Clock::now();
  Statement slow(*db_, "select pg_sleep(10)");
  EXPECT_EQ(slow.step(), Step::error);
  EXPECT_EQ(db_->error().kind, ErrorKind::interrupted) << db_->error().message;
  // Five seconds is far above the 200 ms limit but half the sleep, so a slow machine passes and a
  // sleep left to finish does not.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));

  // Zero lifts the limit. The next sleep, 300 ms, is longer than the former 200 ms and would be
  // interrupted if the old limit still held.
  ASSERT_TRUE(db_->set_statement_timeout(0));
  Statement quick(*db_, "select pg_sleep(0.3)");
  EXPECT_EQ(quick.step(), Step::row) << db_->error().message;
}

TEST_F(PostgresqlTransactionTest, LimitsSetInsideARolledBackTransactionAreSentAgain) {
  ASSERT_TRUE(db_->begin());
  ASSERT_TRUE(db_->set_statement_timeout(200));
  ASSERT_TRUE(db_->rollback());  // the server forgets the SET
  // The same value as before the rollback: if it were skipped as already set, the sleep would run
  // its full ten seconds and return a row.
  ASSERT_TRUE(db_->set_statement_timeout(200));
  Statement slow(*db_, "select pg_sleep(10)");
  EXPECT_EQ(slow.step(), Step::error);
  EXPECT_EQ(db_->error().kind, ErrorKind::interrupted) << db_->error().message;
}

// A child process commits one row, then inserts another inside a
// transaction, says so on a pipe and waits to be killed.
TEST_F(PostgresqlTransactionTest, KilledClientLeavesNoChangeAndCommittedRowsSurvive) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  // Read before the fork, because the path of the conninfo file contains getppid(); in the child
  // that would be this test process, not the one that started it.
  const std::string conninfo = test_cluster_conninfo();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    Error error;
    auto own = Connection::open(conninfo, &error);
    // The child opens its own connection, since two processes cannot share one session's socket.
    // Row 2 goes in before begin() and is committed at once; row 3 goes in after it and stays
    // open. The first failure stops the chain and sends '0'.
    const bool ok = own && own->use_schema(schema_) && insert_account(*own, 2) == Step::done && own->begin() &&
                    insert_account(*own, 3) == Step::done;
    const char signal = ok ? '1' : '0';
    // _exit ends the child without exit handlers or a second flush of buffers copied from the
    // parent, and without returning into the test framework.
    if (::write(ready[1], &signal, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  // Waits at most ten seconds, so a stuck child cannot hang the test. If the child ends early, the
  // pipe closes, read returns 0 and told is false; this needs the parent's own write end closed
  // first.
  pollfd wait_ready{ready[0], POLLIN, 0};
  char signal = 0;
  const bool told = ::poll(&wait_ready, 1, 10000) == 1 && ::read(ready[0], &signal, 1) == 1;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  // Checked only after the child is killed and reaped, because a failed ASSERT returns at once and
  // would leave it running.
  ASSERT_TRUE(told);
  ASSERT_EQ(signal, '1');

  // Row 3 is gone once the server notices the dead client: inserting it
  // waits on the dead transaction's key at most until it is rolled back.
  ASSERT_TRUE(db_->set_lock_timeout(10000));
  EXPECT_EQ(insert_account(*db_, 3), Step::done) << db_->error().message;
  Statement rows(*db_, "select id from accounts order by id");
  // Row 2 is the child's committed one, and row 3 is the one inserted just above.
  for (int id : {1, 2, 3}) {
    ASSERT_EQ(rows.step(), Step::row);
    EXPECT_EQ(rows.integer(0), id);
  }
  EXPECT_EQ(rows.step(), Step::done);
}

TEST_F(PostgresqlTransactionTest, BrokenRulesHaveTheirKinds) {
  // The trigger and the check added below catch different values: -1 is under 100 and breaks only
  // the trigger, while 500 passes the trigger and breaks only the check.
  run("create function refuse_negative() returns trigger language plpgsql as $$ begin "
      "if new.amount < 0 then raise exception 'amount below zero' using errcode = '" +
      std::string(kRuleViolationSqlstate) + "'; end if; return new; end $$");
  run("create trigger accounts_rule before insert or update on accounts "
      "for each row execute function refuse_negative()");
  run("alter table accounts add check (amount < 100)");
  struct Case {
    const char* sql;
    ErrorKind kind;
  };
  const Case cases[] = {
      {"insert into accounts values (1, 0)", ErrorKind::duplicate_key},
      {"insert into accounts values (4, null)", ErrorKind::null_in_not_null},
      {"update accounts set amount = 500 where id = ?", ErrorKind::constraint},
      {"update accounts set amount = -1 where id = ?", ErrorKind::rule_violation},
      {"select * from no_such_table where id = ?", ErrorKind::other},
  };
  for (const Case& c : cases) {
    Statement statement(*db_, c.sql);
    // The first two texts have no placeholder, and binding a parameter that does not exist would
    // itself fail the step and hide the error under test.
    if (statement.parameter_count() == 1) statement.bind_int(1, 1);
    EXPECT_EQ(statement.step(), Step::error) << c.sql;
    EXPECT_EQ(db_->error().kind, c.kind) << c.sql << ": " << db_->error().message;
  }
  EXPECT_EQ(count_rows(*db_), 1);
}

TEST_F(PostgresqlTransactionTest, LostConnectionIsReportedAsSuch) {
  auto other = connect();
  ASSERT_TRUE(other);
  Statement pid(*other, "select pg_backend_pid()");
  ASSERT_EQ(pid.step(), Step::row);
  const std::int64_t backend = pid.integer(0);
  // Ends this query's run while its session is still alive, so the statement below is the first to
  // meet the loss.
  pid.reset();
  Statement end(*db_, "select pg_terminate_backend(?::integer)");
  end.bind_int(1, backend);
  ASSERT_EQ(end.step(), Step::row) << db_->error().message;
  Statement after(*other, "select 1");
  EXPECT_EQ(after.step(), Step::error);
  EXPECT_EQ(other->error().kind, ErrorKind::connection_lost) << other->error().message;
}

}  // namespace
}  // namespace dataserver::postgresql
