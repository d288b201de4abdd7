// The data folder's own SQLite files as a site.
#include "dataserver/store/site/sqlite_site.h"

#include <fcntl.h>
#include <unistd.h>

#include "dataserver/store/sqlite/database_files.h"
#include "dataserver/store/sqlite/sqlite_backend.h"

namespace dataserver::store {
namespace {

// Serves a data folder's server catalog and databases from SQLite files inside that folder.
// SqliteSite keeps nothing but the folder's path, so catalogs and databases are opened anew on
// each call and the caller owns the connection. The catalog work ends in CatalogStore, which gets
// an open connection and, for a new catalog, this schema; the database work goes to the functions
// of database_files.h.
constexpr const char* kCatalogSchema =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE server_settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE users("
    "  name TEXT PRIMARY KEY COLLATE NOCASE,"
    "  password_hash TEXT NOT NULL,"
    "  dba INTEGER NOT NULL,"
    "  creator TEXT NOT NULL,"
    "  abort_time INTEGER NOT NULL);";

// Catalog connections wait up to kSiteLockWaitMs for a lock held elsewhere; those of open_database
// below get no wait here.
std::unique_ptr<Connection> open_catalog_file(const std::string& path, std::string* error) {
  auto db = sqlite::open_database(path, sqlite::OpenMode::read_write, error);
  if (db) db->set_lock_wait(kSiteLockWaitMs);
  return db;
}

class SqliteSite final : public Site {
 public:
  explicit SqliteSite(std::string data_dir) : data_dir_(std::move(data_dir)) {}

  std::unique_ptr<CatalogStore> create_catalog(const std::string& zone, std::string* error) const override {
    const std::string path = catalog_file_of(data_dir_);
    // The file is made here first so that it is private from its first byte.
    const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_EXCL fails on a file that exists already, so an existing catalog is never given the schema
    // a second time.
    if (fd < 0) {
      if (error) *error = "cannot create " + path;
      return nullptr;
    }
    ::close(fd);
    // The read_write mode opens existing files only, which is why the file had to be made above;
    // SQLite takes an empty file as a new database.
    auto db = open_catalog_file(path, error);
    return db ? CatalogStore::create(std::move(db), kCatalogSchema, zone, error) : nullptr;
  }

  std::unique_ptr<CatalogStore> open_catalog(std::string* error) const override {
    auto db = open_catalog_file(catalog_file_of(data_dir_), error);
    return db ? CatalogStore::open(std::move(db)) : nullptr;
  }

  std::vector<std::string> database_names() const override { return list_database_names(data_dir_); }

  CreateDatabase create_database(const std::string& name, const InitialiseDatabase& initialise,
                                 std::string* error) const override {
    return create_database_file(data_dir_, name, initialise, error);
  }

  std::unique_ptr<Connection> open_database(const std::string& name, Access access,
                                            std::string* error) const override {
    const auto mode = access == Access::read_only ? sqlite::OpenMode::read_only : sqlite::OpenMode::read_write;
    return sqlite::open_database(database_file_path(data_dir_, name), mode, error);
  }

  // All data of this site lies in the folder itself, so there is nothing to remove elsewhere and
  // this succeeds without a message.
  bool remove_outside_data(std::string*) const override { return true; }

 private:
  std::string data_dir_;
};

}  // namespace

std::string catalog_file_of(const std::string& data_dir) { return data_dir + "/catalog.db"; }

std::string database_file_of(const std::string& data_dir, const std::string& name) {
  return database_file_path(data_dir, name);
}

std::unique_ptr<Site> sqlite_site(const std::string& data_dir) { return std::make_unique<SqliteSite>(data_dir); }

}  // namespace dataserver::store
