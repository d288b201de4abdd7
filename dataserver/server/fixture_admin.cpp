// Loading fixtures into the databases of a data folder.
#include "dataserver/server/fixture_admin.h"

#include "dataserver/catalog/dictionary_schema.h"
#include "dataserver/catalog/fixture_loader.h"
#include "dataserver/store/site/site.h"

namespace dataserver {
namespace {

// Checks the database name, opens the site, creates the database if a creator is given, and then
// loads the fixture text through a writable connection. Each step returns false at the first
// failure, so nothing after it runs.
constexpr std::uint32_t kLockWaitMs = 5000;  // a serving dataserver may hold a lock briefly

}  // namespace

bool load_fixture_into(const std::string& dir, const std::string& database, const std::string& text,
                       const std::string& creator, std::string* error) {
  if (!valid_database_name(database)) {
    *error = "bad database name " + database;
    return false;
  }
  const auto site = store::open_site(dir, error);
  if (!site) return false;
  if (!creator.empty()) {
    auto server_catalog = site->open_catalog(error);
    if (!server_catalog) return false;
    // The creator must already be a user of the server; this is settled before the database is
    // made, so a mistyped name creates nothing.
    if (!server_catalog->find_user(creator)) {
      *error = "no server user " + creator;
      return false;
    }
    const CreateDatabase made = catalog::create_catalogued_database(*site, database, creator, error);
    if (made != CreateDatabase::created) {
      // Only this outcome gets its text here; for others, error stays as the call left it.
      if (made == CreateDatabase::exists) *error = "database " + database + " exists";
      return false;
    }
  }
  const auto db = site->open_database(database, store::Access::read_write, nullptr);
  if (!db) {
    *error = "no database " + database;
    return false;
  }
  db->set_lock_wait(kLockWaitMs);
  return catalog::load_fixture(db.get(), text, error);
}

}  // namespace dataserver
