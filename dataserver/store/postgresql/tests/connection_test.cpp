// Opening connections and the schema of a DAL database: failures say why
// without repeating the conninfo's secrets, a database not in UTF-8 is
// refused, and schema names are checked.
#include <gtest/gtest.h>

#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace dataserver::postgresql {
namespace {

// Checks what opening a connection refuses and how schemas are created, switched and dropped. The
// first test needs no fixture: its four conninfos fail at different stages, from parsing to the
// server's refusal, and each must give a message without the password. The others use
// ClusterTest's connection db_ and its schema.
TEST(PostgresqlConnectionOpenTest, FailuresNeverShowThePassword) {
  const std::string secret = "s3cr3t-Pa55";
  const std::string conninfo = test_cluster_conninfo();
  const std::string attempts[] = {
      "host=/nonexistent/folder dbname=postgres password=" + secret,  // no server there
      "host=/tmp password=" + secret + " dbname",                     // malformed
      conninfo + " dbname=no_such_database password=" + secret,       // refused by the server
      "postgresql://user:" + secret + "@[bad",                        // malformed URI
  };
  for (const std::string& attempt : attempts) {
    // New for each attempt, so that a message left by an earlier one cannot satisfy the check
    // below.
    Error error;
    EXPECT_EQ(Connection::open(attempt, &error), nullptr) << attempt;
    EXPECT_FALSE(error.message.empty());
    EXPECT_EQ(error.message.find(secret), std::string::npos) << error.message;
  }
}

class PostgresqlSchemaTest : public ClusterTest {};

TEST_F(PostgresqlSchemaTest, ADatabaseNotInUtf8IsRefused) {
  const std::string ascii_database = schema_ + "_ascii";
  // PostgreSQL lets a new database differ from its template in encoding and locale only when
  // copied from template0, and the C locale goes with any encoding.
  run("create database " + ascii_database + " encoding 'SQL_ASCII' template template0 lc_collate 'C' lc_ctype 'C'");
  Error error;
  // libpq takes the last value of a repeated keyword, so this dbname wins over one already in the
  // conninfo.
  EXPECT_EQ(Connection::open(test_cluster_conninfo() + " dbname=" + ascii_database, &error), nullptr);
  EXPECT_NE(error.message.find("UTF8"), std::string::npos) << error.message;
  run("drop database " + ascii_database);
}

TEST_F(PostgresqlSchemaTest, EachDatabaseIsASchemaOfItsOwn) {
  const std::string other_database = schema_ + "_Other";  // kept in lower case
  ASSERT_TRUE(db_->create_schema(other_database)) << db_->error().message;
  run("create table t (n integer)");
  run("insert into t values (1)");
  ASSERT_TRUE(db_->use_schema(other_database));
  run("create table t (n integer)");
  // The table name carries no schema, so the same statement must count 0 rows here and 1 after the
  // switch back.
  Statement count(*db_, "select count(*) from t");
  ASSERT_EQ(count.step(), Step::row);
  EXPECT_EQ(count.integer(0), 0);
  // Ends the run first, so that the query is finished with the table when its schema is dropped.
  count.reset();
  ASSERT_TRUE(db_->drop_schema(other_database)) << db_->error().message;
  ASSERT_TRUE(db_->use_schema(schema_));
  ASSERT_EQ(count.step(), Step::row) << db_->error().message;
  EXPECT_EQ(count.integer(0), 1);
}

TEST_F(PostgresqlSchemaTest, TheServersNoticesStayOffStderr) {
  ::testing::internal::CaptureStderr();
  run("drop table if exists no_such_table");
  // PostgreSQL cuts names to 63 bytes and sends a notice, which libpq prints to stderr by default.
  run("create table " + std::string(80, 'n') + " (n integer)");  // a name cut to its longest length
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(PostgresqlSchemaTest, NamesThatAreNotDatabaseNamesAreRefused) {
  // The last name has only letters and digits but is 33 characters long, so it tests the length
  // limit.
  for (const char* name : {"", "1abc", "a-b", "a\"b", "x; drop schema public", "abcdefghijklmnopqrstuvwxyz0123456"}) {
    EXPECT_FALSE(db_->create_schema(name)) << name;
    EXPECT_NE(db_->error().message.find("not a valid database name"), std::string::npos) << name;
    EXPECT_FALSE(db_->use_schema(name)) << name;
    EXPECT_FALSE(db_->drop_schema(name)) << name;
  }
}

}  // namespace
}  // namespace dataserver::postgresql
