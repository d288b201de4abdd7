// The server catalog: one SQLite file in the data folder that holds the
// server's identity (its zone) and its users with their password hashes.
// One CatalogStore is one backend connection; each client connection of
// the server opens its own, the administration commands theirs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver {

struct UserRecord {
  std::string name;
  std::string password_hash;
  bool dba = false;
  std::string creator;
  std::int64_t abort_time = 0;
};

class CatalogStore {
 public:
  // A new catalog file (mode 0600) with its tables and the zone name; an
  // existing file is refused.
  static std::unique_ptr<CatalogStore> create(const std::string& path, const std::string& zone, std::string* error);
  // An existing catalog.
  static std::unique_ptr<CatalogStore> open(const std::string& path, std::string* error);
  ~CatalogStore();
  CatalogStore(const CatalogStore&) = delete;
  CatalogStore& operator=(const CatalogStore&) = delete;

  std::string zone();
  // False with a message when the name is taken (names ignore case).
  bool add_user(const UserRecord& user, std::string* error);
  std::optional<UserRecord> find_user(const std::string& name);
  // Replace one field of an existing user; false with a message when the
  // user is unknown or the step fails.
  bool set_password_hash(const std::string& name, const std::string& hash, std::string* error);
  bool set_creator(const std::string& name, const std::string& creator, std::string* error);
  bool set_abort_time(const std::string& name, std::int64_t abort_time, std::string* error);

  // The connection's transaction: false with the backend's message when
  // the step fails. Ending a transaction when none is open succeeds.
  bool begin_transaction(std::string* error);
  bool commit_transaction(std::string* error);
  bool rollback_transaction(std::string* error);
  bool in_transaction() const;

 private:
  explicit CatalogStore(std::unique_ptr<store::Connection> db) : db_(std::move(db)) {}
  template <typename Value>
  bool set_user_field(const char* sql, const std::string& name, const Value& value, std::string* error);
  std::unique_ptr<store::Connection> db_;
};

}  // namespace dataserver
