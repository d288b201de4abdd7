// Opening and removing the database a catalog test case runs on.
#include "dataserver/catalog/tests/test_backend.h"

#include <unistd.h>

#include "dataserver/catalog/dictionary_export.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "engine/base/error_codes.h"

#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
#include "dataserver/store/postgresql/backend_connection.h"
#include "dataserver/store/postgresql/connection.h"
#include "dataserver/store/postgresql/tests/test_cluster.h"
#endif

namespace dataserver::catalog {

#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
namespace {

// Runs one schema command on a connection of its own.
bool on_cluster(const std::string& schema, bool create, std::string* error) {
  postgresql::Error failure;
  auto admin = postgresql::Connection::open(postgresql::test_cluster_conninfo(), &failure);
  if (!admin) return *error = failure.message, false;
  // The result is not checked, since normally there is no such schema yet. When create is false
  // this drop is the whole job, and the function returns true whether or not it succeeded.
  admin->drop_schema(schema);  // left by a killed run of the same process id
  if (create && !admin->create_schema(schema)) return *error = admin->error().message, false;
  return true;
}

}  // namespace
#endif

TestDatabase::~TestDatabase() {
  // The connection closes first: the schema is dropped over another connection, which would have
  // to wait for locks this one still held.
  db_.reset();
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
  std::string ignored;
  // An empty name means no schema was ever chosen, as on SQLite.
  if (!schema_.empty()) on_cluster(schema_, false, &ignored);
#endif
}

store::Connection* TestDatabase::open(store::Backend backend, std::string* error) {
  switch (backend) {
    case store::Backend::sqlite: db_ = sqlite::open_private(error); break;
    case store::Backend::postgresql: {
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
      // Cases run as parallel processes against one cluster.
      const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
      schema_ = "catalog" + std::to_string(::getpid()) + "_" + std::to_string(test->line());
      if (on_cluster(schema_, true, error))
        db_ = postgresql::open_test_database(schema_, error);
#else
      *error = "this test program has no PostgreSQL cluster";
#endif
      break;
    }
  }
  // Still null when opening failed; otherwise the caller borrows the pointer and this object keeps
  // ownership.
  return db_.get();
}

::testing::internal::ParamGenerator<store::Backend> test_backends() {
#ifdef BRENVOX_TEST_POSTGRESQL_RUNS
  return ::testing::Values(store::Backend::postgresql);
#else
  return ::testing::Values(store::Backend::sqlite);
#endif
}

std::string backend_test_name(const ::testing::TestParamInfo<store::Backend>& info) {
  // GoogleTest accepts only letters, digits and underscores in these names.
  return info.param == store::Backend::postgresql ? "PostgreSQL" : "SQLite";
}

bool relation_exists(store::Connection* db, const std::string& name) {
  std::string ignored;
  // The false condition means no row is read, so the answer rests on whether the name resolves.
  // Any other failure also counts as absent.
  return db->execute("SELECT 1 FROM \"" + name + "\" WHERE 1 = 0", &ignored);
}

bool dictionary_reads_back(store::Connection* db, std::string* error) {
  std::vector<std::uint8_t> buffer;
  // The exported bytes are discarded; only the status of the export counts.
  return write_database_dictionary(db, {"Admin", 0}, &buffer, error) == brenvox::err::kOk;
}

}  // namespace dataserver::catalog
