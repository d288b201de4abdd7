// The server catalog: the server's identity (its zone) and its users with
// their password hashes, in two tables of the site's backend (store/site
// says where). User names compare without regard to case. One
// CatalogStore is one backend connection; each client connection of the
// server opens its own, the administration commands theirs.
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
  // Makes the catalog's tables (the backend's own definitions) on a
  // connection to an empty place, and records the zone name.
  static std::unique_ptr<CatalogStore> create(std::unique_ptr<store::Connection> db, const std::string& schema,
                                              const std::string& zone, std::string* error);
  // An existing catalog on the connection.
  static std::unique_ptr<CatalogStore> open(std::unique_ptr<store::Connection> db);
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
