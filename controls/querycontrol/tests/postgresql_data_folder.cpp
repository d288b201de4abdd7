// A data folder on a fresh database of the test cluster (see
// postgresql_data_folder.h).
#include "controls/querycontrol/tests/postgresql_data_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <regex>

#include "dataserver/accounts/user_admin.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"

namespace brenvox::corvinde::testing {

PostgresqlDataFolder::PostgresqlDataFolder(const std::string& dir) : dir_(dir) { make(); }

void PostgresqlDataFolder::make() {
  const std::string conninfo = dataserver::postgresql::test_cluster_conninfo();
  dataserver::postgresql::Error error;
  cluster_ = dataserver::postgresql::Connection::open(conninfo, &error);
  ASSERT_TRUE(cluster_) << error.message;
  // Tests run as parallel processes on one cluster: the process id keeps
  // their databases apart.
  database_ = "corvinde_" + std::to_string(::getpid());
  cluster_->exec_alone("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  ASSERT_TRUE(cluster_->exec_alone("CREATE DATABASE " + database_)) << cluster_->error().message;
  const std::string own = std::regex_replace(conninfo, std::regex("dbname=[^ ]*"), "dbname=" + database_);
  std::string failure;
  ASSERT_TRUE(dataserver::init_postgresql_data_folder(dir_, "op1", "pw1", own, &failure)) << failure;
  setenv("BRENVOX_DATA_DIR", dir_.c_str(), 1);
  ready_ = true;
}

PostgresqlDataFolder::~PostgresqlDataFolder() {
  if (cluster_ && !database_.empty()) {
    EXPECT_TRUE(cluster_->exec_alone("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)"))
        << cluster_->error().message;
  }
}

}  // namespace brenvox::corvinde::testing
