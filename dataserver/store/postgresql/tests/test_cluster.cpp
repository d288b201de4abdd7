// The cluster's conninfo and the per-test schema.
#include "dataserver/store/postgresql/tests/test_cluster.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "dataserver/store/postgresql/backend_connection.h"

namespace dataserver::postgresql {

std::string test_cluster_conninfo() {
  // ctest, which started this program, gives the runs folder in the
  // environment (a path compiled in would differ per clone and miss the
  // compiler cache) and names the run whose cluster it is by its process id.
  std::string conninfo;
  if (const char* runs = std::getenv("BRENVOX_TEST_POSTGRESQL_RUNS")) {
    std::ifstream in(std::string(runs) + "/" + std::to_string(::getppid()) + "/conninfo");
    std::getline(in, conninfo);
  }
  EXPECT_FALSE(conninfo.empty()) << "no cluster: run through ctest, which starts the \"postgresql\" fixture";
  return conninfo;
}

std::unique_ptr<store::Connection> open_test_database(const std::string& schema, std::string* error) {
  constexpr std::uint32_t kSetUpLockWaitMs = 10000;
  auto db = open_database(test_cluster_conninfo(), schema, error);
  if (db) db->set_lock_wait(kSetUpLockWaitMs);
  return db;
}

void ClusterTest::SetUp() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  schema_ = "t" + std::to_string(::getpid()) + "_" + std::to_string(test->line());
  Error error;
  db_ = Connection::open(test_cluster_conninfo(), &error);
  ASSERT_TRUE(db_) << error.message;
  db_->drop_schema(schema_);  // left by a killed run of the same process id
  ASSERT_TRUE(db_->create_schema(schema_)) << db_->error().message;
  ASSERT_TRUE(db_->use_schema(schema_)) << db_->error().message;
}

void ClusterTest::TearDown() {
  if (!db_) return;
  if (db_->in_transaction()) db_->rollback();
  EXPECT_TRUE(db_->drop_schema(schema_)) << db_->error().message;
}

std::unique_ptr<Connection> ClusterTest::connect() {
  Error error;
  auto connection = Connection::open(test_cluster_conninfo(), &error);
  EXPECT_TRUE(connection) << error.message;
  if (connection) {
    EXPECT_TRUE(connection->use_schema(schema_)) << connection->error().message;
  }
  return connection;
}

void ClusterTest::run(const std::string& sql) {
  ASSERT_TRUE(db_);
  ASSERT_TRUE(db_->exec(sql)) << sql << ": " << db_->error().message;
}

}  // namespace dataserver::postgresql
