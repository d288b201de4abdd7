// The backend a catalog test program runs its cases on. The program built
// with the private test cluster (BRENVOX_TEST_POSTGRESQL_CONNINFO) runs
// them on PostgreSQL, each case in a schema of its own; the other runs
// them on a private SQLite database. Cases are TEST_P over the backend and
// instantiated with kTestBackends, so each program's test names say which.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

// A fresh, empty database of the backend; null with a message.
std::unique_ptr<store::Connection> open_test_database(store::Backend backend, std::string* error);

// The backend of this test program, as a test parameter and its name.
::testing::internal::ParamGenerator<store::Backend> test_backends();
std::string backend_test_name(const ::testing::TestParamInfo<store::Backend>& info);

}  // namespace dataserver::catalog
