// The backend a catalog test program runs its cases on. The program built
// with the private test cluster (BRENVOX_TEST_POSTGRESQL_RUNS) runs
// them on PostgreSQL, each case in a schema of its own; the other runs
// them on a private SQLite database. Cases are TEST_P over the backend and
// instantiated with test_backends(), so each program's test names say which.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

// A fresh, empty database of one backend, removed when it is destroyed.
class TestDatabase {
 public:
  TestDatabase() = default;
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;
  ~TestDatabase();

  // Null with a message when the backend cannot be reached.
  store::Connection* open(store::Backend backend, std::string* error);

 private:
  std::unique_ptr<store::Connection> db_;
  std::string schema_;  // PostgreSQL's, dropped at the end
};

// Whether a table or view of that name exists in the database.
bool relation_exists(store::Connection* db, const std::string& name);
// Whether the database's catalog exports as a dictionary; false with the
// message in *error.
bool dictionary_reads_back(store::Connection* db, std::string* error);

// The backend of this test program, as a test parameter and its name.
::testing::internal::ParamGenerator<store::Backend> test_backends();
std::string backend_test_name(const ::testing::TestParamInfo<store::Backend>& info);

}  // namespace dataserver::catalog
