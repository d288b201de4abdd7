// Opening the database a catalog test case runs on.
#include "dataserver/catalog/tests/test_backend.h"

#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::catalog {

std::unique_ptr<store::Connection> open_test_database(store::Backend backend, std::string* error) {
  switch (backend) {
    case store::Backend::sqlite: return sqlite::open_private(error);
    case store::Backend::postgresql: break;
  }
  *error = "this test program has no PostgreSQL cluster";
  return nullptr;
}

::testing::internal::ParamGenerator<store::Backend> test_backends() {
#ifdef BRENVOX_TEST_POSTGRESQL_CONNINFO
  return ::testing::Values(store::Backend::postgresql);
#else
  return ::testing::Values(store::Backend::sqlite);
#endif
}

std::string backend_test_name(const ::testing::TestParamInfo<store::Backend>& info) {
  return info.param == store::Backend::postgresql ? "PostgreSQL" : "SQLite";
}

}  // namespace dataserver::catalog
