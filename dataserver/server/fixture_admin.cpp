// Loading fixtures into the databases of a data folder.
#include "dataserver/server/fixture_admin.h"

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/sqlite/catalog_store.h"
#include "dataserver/store/sqlite/database_files.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver {
namespace {

constexpr std::uint32_t kLockWaitMs = 5000;  // a serving dataserver may hold the file briefly

}  // namespace

bool load_fixture_into(const std::string& dir, const std::string& database, const std::string& text,
                       const std::string& creator, std::string* error) {
  if (!valid_database_name(database)) {
    *error = "bad database name " + database;
    return false;
  }
  if (!creator.empty()) {
    auto server_catalog = CatalogStore::open(catalog_path_of(dir), error);
    if (!server_catalog) return false;
    if (!server_catalog->find_user(creator)) {
      *error = "no server user " + creator;
      return false;
    }
    const CreateDatabase made = catalog::create_catalogued_database(dir, database, creator, error);
    if (made != CreateDatabase::created) {
      if (made == CreateDatabase::exists) *error = "database " + database + " exists";
      return false;
    }
  }
  const auto db = sqlite::open_database(database_file_path(dir, database), sqlite::OpenMode::read_write, nullptr);
  if (!db) {
    *error = "no database " + database;
    return false;
  }
  db->set_lock_wait(kLockWaitMs);
  return catalog::load_fixture(db.get(), text, error);
}

}  // namespace dataserver
