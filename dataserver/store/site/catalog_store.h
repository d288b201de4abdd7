// The server catalog: the server's identity (its zone), its users with
// their password hashes, and the site's password rules with the day each
// password was last set, in tables of the site's backend (store/site says
// where). User names compare without regard to case. One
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

// What a password must hold and how long it stays valid; 0 is no rule.
// Ages count from the day a password was set, or from `since_day` (the day
// the rules were set) for a password set before.
struct PasswordRules {
  std::int64_t min_length = 0;
  std::int64_t min_digits = 0;
  std::int64_t valid_days = 0;
  std::int64_t since_day = 0;  // days since the epoch, UTC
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
  // Whether the login is a server administrator (SA).
  bool set_dba(const std::string& name, bool dba, std::string* error);

  // The site's password rules; none until an administrator sets them.
  std::optional<PasswordRules> password_rules();
  bool set_password_rules(const PasswordRules& rules, std::string* error);
  // The day the user's password was last set, kept once rules exist.
  std::optional<std::int64_t> password_set_day(const std::string& name);
  bool note_password_set(const std::string& name, std::int64_t day, std::string* error);
  // Logins whose password only a server administrator sets: an account
  // that many people share cannot be taken from the others by one of them.
  // A catalog that cannot be read counts every login as one.
  bool password_fixed(const std::string& name);
  bool fix_password(const std::string& name, std::string* error);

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
