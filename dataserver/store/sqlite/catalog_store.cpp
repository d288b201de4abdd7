// The server catalog over SQLite.
#include "dataserver/store/sqlite/catalog_store.h"

#include <fcntl.h>
#include <unistd.h>

#include "dataserver/store/sqlite/sqlite_statement.h"

namespace dataserver {
namespace {

// Keeps a server's zone name and its users in one SQLite file. Both factories open the handle
// through open_db, and the CatalogStore they return owns it until its destructor closes it. The
// user setters run through set_user_field, which tells a failed step from an unknown name. Whether
// a transaction is open is asked of SQLite itself, so no flag has to be kept in step with it.
constexpr int kBusyWaitMs = 5000;  // another process (an admin command) may hold the file briefly

// NOCASE on the key makes "Bob" and "BOB" one user for inserts, lookups and updates alike; it
// folds ASCII letters only.
constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "CREATE TABLE server_settings(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE users("
    "  name TEXT PRIMARY KEY COLLATE NOCASE,"
    "  password_hash TEXT NOT NULL,"
    "  dba INTEGER NOT NULL,"
    "  creator TEXT NOT NULL,"
    "  abort_time INTEGER NOT NULL);";

sqlite3* open_db(const std::string& path, int flags, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails. It holds the message, so the text is
    // copied before the handle is closed; closing a null handle does nothing.
    if (error) *error = db ? sqlite3_errmsg(db) : "cannot open the catalog";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  // add_user depends on this: without extended codes a taken name would come back as plain
  // SQLITE_CONSTRAINT and miss its own message.
  sqlite3_extended_result_codes(db, 1);
  return db;
}

}  // namespace

std::unique_ptr<CatalogStore> CatalogStore::create(const std::string& path, const std::string& zone,
                                                   std::string* error) {
  // The file is made here first so that it is private from its first byte.
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  // O_EXCL makes an existing file fail here, before its content is touched.
  if (fd < 0) {
    if (error) *error = "cannot create " + path;
    return nullptr;
  }
  ::close(fd);
  sqlite3* db = open_db(path, SQLITE_OPEN_READWRITE, error);
  if (!db) return nullptr;
  // The store takes the handle before the schema runs, so the failure returns below close it too.
  std::unique_ptr<CatalogStore> store(new CatalogStore(db));
  if (!sqlite::exec_sql(db, kSchema, error)) return nullptr;
  sqlite::Statement put(db, "INSERT INTO server_settings(name, value) VALUES('zone', ?1)");
  if (put.bind(1, zone).step() != SQLITE_DONE) {
    if (error) *error = sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

// SQLite reads the file at the first statement, not here, so a non-null result does not yet show
// that the file holds a catalog.
std::unique_ptr<CatalogStore> CatalogStore::open(const std::string& path, std::string* error) {
  sqlite3* db = open_db(path, SQLITE_OPEN_READWRITE, error);
  if (!db) return nullptr;
  return std::unique_ptr<CatalogStore>(new CatalogStore(db));
}

CatalogStore::~CatalogStore() { sqlite3_close(db_); }

std::string CatalogStore::zone() {
  sqlite::Statement get(db_, "SELECT value FROM server_settings WHERE name = 'zone'");
  // An empty string stands both for a missing zone row and for a failed step.
  return get.step() == SQLITE_ROW ? get.text(0) : std::string();
}

bool CatalogStore::add_user(const UserRecord& u, std::string* error) {
  sqlite::Statement put(db_,
                        "INSERT INTO users(name, password_hash, dba, creator, abort_time) "
                        "VALUES(?1, ?2, ?3, ?4, ?5)");
  put.bind(1, u.name).bind(2, u.password_hash).bind(3, std::int64_t{u.dba}).bind(4, u.creator).bind(5, u.abort_time);
  const int rc = put.step();
  if (rc == SQLITE_DONE) return true;
  if (error) *error = rc == SQLITE_CONSTRAINT_PRIMARYKEY ? "user " + u.name + " already exists" : sqlite3_errmsg(db_);
  return false;
}

std::optional<UserRecord> CatalogStore::find_user(const std::string& name) {
  sqlite::Statement get(db_, "SELECT name, password_hash, dba, creator, abort_time FROM users WHERE name = ?1");
  if (get.bind(1, name).step() != SQLITE_ROW) return std::nullopt;
  // The column numbers follow the order of the SELECT list, so the two must change together. The
  // name is the stored spelling, which can differ in case from the one asked for.
  return UserRecord{get.text(0), get.text(1), get.number(2) != 0, get.text(3), get.number(4)};
}

// The statement must take the user's name as ?1 and the new value as ?2.
template <typename Value>
bool CatalogStore::set_user_field(const char* sql, const std::string& name, const Value& value, std::string* error) {
  sqlite::Statement put(db_, sql);
  put.bind(1, name).bind(2, value);
  if (put.step() != SQLITE_DONE) {
    if (error) *error = sqlite3_errmsg(db_);
    return false;
  }
  // SQLite counts the rows the WHERE clause matched, even when the value stays the same. Setting
  // the same creator again therefore gives 1 and succeeds, while 0 means no such user; the name is
  // a key, so more than one is impossible.
  if (sqlite3_changes(db_) == 1) return true;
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

bool CatalogStore::begin_transaction(std::string* error) { return sqlite::exec_sql(db_, "BEGIN;", error); }

bool CatalogStore::commit_transaction(std::string* error) {
  return !in_transaction() || sqlite::exec_sql(db_, "COMMIT;", error);
}

bool CatalogStore::rollback_transaction(std::string* error) {
  return !in_transaction() || sqlite::exec_sql(db_, "ROLLBACK;", error);
}

// Autocommit is off from BEGIN until the transaction ends. SQLite can roll back by itself after
// some errors, and then this turns false and the two methods above succeed without running
// anything.
bool CatalogStore::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }

}  // namespace dataserver
