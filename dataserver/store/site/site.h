// What a data folder's backend decides, behind one interface: where the
// server catalog lives, and how DAL databases are listed, made and opened
// (the connections opened say which SQL dialect they speak). A folder's settings
// file names its backend; a folder without one keeps everything in SQLite
// files of its own. Outside store/ nothing names a backend: the server
// asks its site.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "dataserver/store/database_names.h"
#include "dataserver/store/site/catalog_store.h"

namespace dataserver::store {

enum class Access { read_write, read_only };

// How long the site's own work (the server catalog, making a database)
// waits for a lock another server or an administration command holds
// briefly.
inline constexpr std::uint32_t kSiteLockWaitMs = 5000;

class Site {
 public:
  virtual ~Site() = default;

  // The server catalog: made once with the data folder (refused where one
  // exists already), then opened by every connection and command.
  virtual std::unique_ptr<CatalogStore> create_catalog(const std::string& zone, std::string* error) const = 0;
  virtual std::unique_ptr<CatalogStore> open_catalog(std::string* error) const = 0;

  // The DAL databases (names in lower case).
  virtual std::vector<std::string> database_names() const = 0;
  // A new database, filled by initialise before it counts as created; a
  // failure leaves nothing behind.
  virtual CreateDatabase create_database(const std::string& name, const InitialiseDatabase& initialise,
                                         std::string* error) const = 0;
  // An existing database (a valid name); null with a message.
  virtual std::unique_ptr<Connection> open_database(const std::string& name, Access access,
                                                    std::string* error) const = 0;
  // Takes away what the site keeps outside its folder: its databases and
  // its catalog in a PostgreSQL database. A SQLite site keeps everything in
  // the folder, which its owner removes.
  virtual bool remove_outside_data(std::string* error) const = 0;
};

// The site of a data folder, as its settings name it; null with a message
// when they cannot be read.
std::unique_ptr<Site> open_site(const std::string& data_dir, std::string* error);

// A private scratch database of one connection, removed when it closes;
// its SQL is SQLite's whatever the site.
std::unique_ptr<Connection> open_scratch(std::string* error);

}  // namespace dataserver::store
