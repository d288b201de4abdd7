// Loading fixtures into the databases of a data folder.
#include "dataserver/server/fixture_admin.h"

#include <sqlite3.h>

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/server/server_context.h"
#include "dataserver/store/sqlite/catalog_store.h"
#include "dataserver/store/sqlite/database_files.h"

namespace dataserver {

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
  sqlite3* db = nullptr;
  const std::string path = database_file_path(dir, database);
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK;
  if (!ok) *error = "no database " + database;
  else {
    sqlite3_busy_timeout(db, 5000);
    ok = catalog::load_fixture(db, text, error);
  }
  sqlite3_close(db);
  return ok;
}

}  // namespace dataserver
