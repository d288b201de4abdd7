// A data folder whose databases live on a fresh database of the test
// cluster (BRENVOX_TEST_POSTGRESQL_RUNS), with the DBA "op1" (password
// "pw1"); BRENVOX_DATA_DIR names it, so the in-process dataserver serves
// it. The database is dropped when the object goes.
#pragma once

#include <memory>
#include <string>

#include "dataserver/store/postgresql/connection.h"

namespace brenvox::corvinde::testing {

class PostgresqlDataFolder {
 public:
  // dir: where the folder is made (absent or empty). Test failures when
  // the cluster or the folder cannot be made; ready() then answers false.
  explicit PostgresqlDataFolder(const std::string& dir);
  ~PostgresqlDataFolder();
  PostgresqlDataFolder(const PostgresqlDataFolder&) = delete;
  PostgresqlDataFolder& operator=(const PostgresqlDataFolder&) = delete;

  bool ready() const { return ready_; }
  const std::string& dir() const { return dir_; }

 private:
  void make();

  std::unique_ptr<dataserver::postgresql::Connection> cluster_;
  std::string database_, dir_;
  bool ready_ = false;
};

}  // namespace brenvox::corvinde::testing
