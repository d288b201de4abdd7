// Choosing a data folder's site from its settings.
#include "dataserver/store/site/site.h"

#include "dataserver/store/site/postgresql_site.h"
#include "dataserver/store/site/site_settings.h"
#include "dataserver/store/site/sqlite_site.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::store {

// Picks the backend by the folder's settings file: a valid one gives the PostgreSQL site, a
// missing one the SQLite site in the folder itself.
std::unique_ptr<Site> open_site(const std::string& data_dir, std::string* error) {
  std::string why;
  auto settings = read_site_settings(data_dir, &why);
  if (settings) return postgresql_site(std::move(settings->postgresql_conninfo));
  // The reader leaves its message empty only for a missing file, so a damaged one never falls back
  // to SQLite.
  if (!why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  return sqlite_site(data_dir);
}

std::unique_ptr<Connection> open_scratch(std::string* error) { return sqlite::open_private(error); }

}  // namespace dataserver::store
