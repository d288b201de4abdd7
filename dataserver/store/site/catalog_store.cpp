// The server catalog's reads and writes, the same SQL on every backend.
#include "dataserver/store/site/catalog_store.h"

#include <charconv>
#include <iterator>

namespace dataserver {

// Reads and writes the server catalog through the one connection a CatalogStore owns, with
// numbered parameters so that the same SQL serves every backend. A method prepares a statement,
// binds its values and steps it once, or until no row is left when reading the rules. A write
// counts as successful at Step::done, a read that found something at Step::row. Settings, password
// rules and fixed-password marks share the server_settings table and are told apart by the prefix
// of their names. Writes join a transaction the caller has begun on the same object.
std::unique_ptr<CatalogStore> CatalogStore::create(std::unique_ptr<store::Connection> db, const std::string& schema,
                                                   const std::string& zone, std::string* error) {
  // Taken before the move, which leaves db empty. The pointer stays good because store now owns
  // the connection, and an early return closes it along with store.
  store::Connection* connection = db.get();
  std::unique_ptr<CatalogStore> store(new CatalogStore(std::move(db)));
  if (!connection->execute(schema, error)) return nullptr;
  auto put = connection->prepare("INSERT INTO server_settings(name, value) VALUES('zone', ?1)");
  if (put->bind(1, zone).step() != store::Step::done) {
    if (error) *error = connection->last_error();
    return nullptr;
  }
  return store;
}

// Runs no SQL, so a catalog whose tables are missing shows only at the first statement that needs
// them.
std::unique_ptr<CatalogStore> CatalogStore::open(std::unique_ptr<store::Connection> db) {
  return std::unique_ptr<CatalogStore>(new CatalogStore(std::move(db)));
}

CatalogStore::~CatalogStore() = default;

// An empty string stands both for a missing row and for a failed read.
std::string CatalogStore::zone() {
  auto get = db_->prepare("SELECT value FROM server_settings WHERE name = 'zone'");
  return get->step() == store::Step::row ? get->text(0) : std::string();
}

bool CatalogStore::add_user(const UserRecord& u, std::string* error) {
  auto put = db_->prepare(
      "INSERT INTO users(name, password_hash, dba, creator, abort_time) "
      "VALUES(?1, ?2, ?3, ?4, ?5)");
  put->bind(1, u.name).bind(2, u.password_hash).bind(3, std::int64_t{u.dba}).bind(4, u.creator).bind(5, u.abort_time);
  if (put->step() == store::Step::done) return true;
  if (error)
    *error = db_->last_error_kind() == store::ErrorKind::duplicate_key ? "user " + u.name + " already exists"
                                                                       : db_->last_error();
  return false;
}

std::optional<UserRecord> CatalogStore::find_user(const std::string& name) {
  auto get = db_->prepare("SELECT name, password_hash, dba, creator, abort_time FROM users WHERE name = ?1");
  if (get->bind(1, name).step() != store::Step::row) return std::nullopt;
  // The columns are selected in the order of UserRecord's fields, and both must change together.
  // The name returned is the stored spelling, which may differ in case from the one asked for.
  return UserRecord{get->text(0), get->text(1), get->number(2) != 0, get->text(3), get->number(4)};
}

// Shared by the setters below. The SQL must take the user's name as ?1 and the new value as ?2.
template <typename Value>
bool CatalogStore::set_user_field(const char* sql, const std::string& name, const Value& value, std::string* error) {
  auto put = db_->prepare(sql);
  put->bind(1, name).bind(2, value);
  if (put->step() != store::Step::done) {
    if (error) *error = db_->last_error();
    return false;
  }
  // An UPDATE that matches no row still ends in Step::done, so only the count of changed rows
  // shows that the user is unknown.
  if (db_->rows_changed() == 1) return true;
  if (error) *error = "no user " + name;
  return false;
}

bool CatalogStore::set_password_hash(const std::string& name, const std::string& hash, std::string* error) {
  return set_user_field("UPDATE users SET password_hash = ?2 WHERE name = ?1", name, std::string_view(hash), error);
}

bool CatalogStore::set_creator(const std::string& name, const std::string& creator, std::string* error) {
  return set_user_field("UPDATE users SET creator = ?2 WHERE name = ?1", name, std::string_view(creator), error);
}

bool CatalogStore::set_abort_time(const std::string& name, std::int64_t abort_time, std::string* error) {
  return set_user_field("UPDATE users SET abort_time = ?2 WHERE name = ?1", name, abort_time, error);
}

bool CatalogStore::set_dba(const std::string& name, bool dba, std::string* error) {
  return set_user_field("UPDATE users SET dba = ?2 WHERE name = ?1", name, std::int64_t{dba}, error);
}

namespace {

// The order must match the fields in rule_field: index 2, for example, pairs "password_valid_days"
// with valid_days.
constexpr const char* kRuleNames[] = {"password_min_length", "password_min_digits", "password_valid_days",
                                      "password_rules_since"};

// Points into the caller's rules, so it serves for reading and for writing. The index must be
// below the number of names in kRuleNames.
std::int64_t* rule_field(PasswordRules& rules, std::size_t i) {
  std::int64_t* fields[] = {&rules.min_length, &rules.min_digits, &rules.valid_days, &rules.since_day};
  return fields[i];
}

}  // namespace

std::optional<PasswordRules> CatalogStore::password_rules() {
  auto get = db_->prepare("SELECT name, value FROM server_settings WHERE name LIKE 'password%'");
  PasswordRules rules;
  bool found = false;
  while (get->step() == store::Step::row) {
    const std::string name = get->text(0);
    for (std::size_t i = 0; i < std::size(kRuleNames); ++i) {
      // The LIKE pattern is only a coarse filter; a name counts as a rule when it matches the list
      // exactly.
      if (name != kRuleNames[i]) continue;
      const std::string value = get->text(1);
      // Text that does not start with a number leaves the field at its default 0, which means no
      // rule.
      std::from_chars(value.data(), value.data() + value.size(), *rule_field(rules, i));
      found = true;
    }
  }
  // Rules that were set to 0 still have their rows and come back as a value; nullopt means that no
  // rule was ever stored.
  if (!found) return std::nullopt;
  return rules;
}

bool CatalogStore::set_password_rules(const PasswordRules& rules, std::string* error) {
  // Catalogs made before the rules existed get the days table here.
  if (!db_->execute("CREATE TABLE IF NOT EXISTS password_days(name text PRIMARY KEY, day bigint NOT NULL);", error))
    return false;
  // rule_field needs an object it may change, hence the copy.
  PasswordRules values = rules;
  for (std::size_t i = 0; i < std::size(kRuleNames); ++i) {
    // One statement per rule, inserting or replacing its row: a min_length of 8 is stored as the
    // text '8' under password_min_length. A caller that needs the rules to change together begins
    // a transaction first.
    auto put = db_->prepare(
        "INSERT INTO server_settings(name, value) VALUES(?1, ?2) "
        "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    put->bind(1, std::string_view(kRuleNames[i])).bind(2, std::to_string(*rule_field(values, i)));
    if (put->step() != store::Step::done) {
      if (error) *error = db_->last_error();
      return false;
    }
  }
  return true;
}

// Names are kept lower-cased: user names compare without regard to case.
std::optional<std::int64_t> CatalogStore::password_set_day(const std::string& name) {
  auto get = db_->prepare("SELECT day FROM password_days WHERE name = lower(?1)");
  if (get->bind(1, name).step() != store::Step::row) return std::nullopt;
  return get->number(0);
}

// Keeps one row per user, a later day replacing the earlier one. The name is lowered by the same
// SQL function as in password_set_day, so both find the same row.
bool CatalogStore::note_password_set(const std::string& name, std::int64_t day, std::string* error) {
  auto put = db_->prepare(
      "INSERT INTO password_days(name, day) VALUES(lower(?1), ?2) ON CONFLICT(name) DO UPDATE SET day = excluded.day");
  put->bind(1, name).bind(2, day);
  if (put->step() == store::Step::done) return true;
  if (error) *error = db_->last_error();
  return false;
}

bool CatalogStore::password_fixed(const std::string& name) {
  auto get = db_->prepare("SELECT 1 FROM server_settings WHERE name = 'fixed_password.' || lower(?1)");
  // Step::done means the query ran and found no mark. A row and an error both count as fixed, so a
  // failed read refuses the change instead of allowing it. For "Anna" the row looked for is
  // 'fixed_password.anna'.
  return get->bind(1, name).step() != store::Step::done;
}

// Marking a login a second time changes nothing and succeeds.
bool CatalogStore::fix_password(const std::string& name, std::string* error) {
  auto put = db_->prepare(
      "INSERT INTO server_settings(name, value) VALUES('fixed_password.' || lower(?1), '1') "
      "ON CONFLICT(name) DO NOTHING");
  if (put->bind(1, name).step() == store::Step::done) return true;
  if (error) *error = db_->last_error();
  return false;
}

bool CatalogStore::begin_transaction(std::string* error) { return db_->execute("BEGIN;", error); }

// With no transaction open this returns true without touching the backend or error, so callers may
// end one unconditionally.
bool CatalogStore::commit_transaction(std::string* error) {
  return !in_transaction() || db_->execute("COMMIT;", error);
}

bool CatalogStore::rollback_transaction(std::string* error) {
  return !in_transaction() || db_->execute("ROLLBACK;", error);
}

bool CatalogStore::in_transaction() const { return db_->in_transaction(); }

}  // namespace dataserver
