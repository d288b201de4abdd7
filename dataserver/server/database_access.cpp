// Opening and keeping a connection's database handles, and refusing a
// request without the rights.
#include "dataserver/server/database_access.h"

#include "dataserver/catalog/catalog_grants.h"
#include "dataserver/query/sql_functions.h"
#include "dataserver/server/reply_writer.h"
#include "dataserver/store/sqlite/database_files.h"

namespace dataserver {
DatabaseHandle::DatabaseHandle(sqlite3* db) : db_(db) {
  sqlite3_prepare_v3(db_, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &data_version_, nullptr);
}

DatabaseHandle::~DatabaseHandle() {
  // Statements still prepared on the handle are finalized with it.
  for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(s);
  sqlite3_close(db_);
}

void DatabaseHandle::revalidate() {
  std::int64_t version = -1;
  if (data_version_ && sqlite3_step(data_version_) == SQLITE_ROW) version = sqlite3_column_int64(data_version_, 0);
  if (data_version_) sqlite3_reset(data_version_);
  if (version >= 0 && version == seen_version_) return;
  seen_version_ = version;
  tables_.revalidate(db_);
  if (tables_.changed()) rights_.clear();
}

void DatabaseHandle::forget_catalog() {
  tables_.clear();
  rights_.clear();
}

brenvox::wire::ErrorWord DatabaseHandle::missing_right(const std::string& user, brenvox::wire::ObjectKey object,
                                                       std::uint16_t column, std::uint32_t required) {
  const auto key = std::make_tuple(object, column, required);
  auto it = rights_.find(key);
  if (it == rights_.end())
    it = rights_.emplace(key, catalog::check_user_privilege(db_, user, object, column, required)).first;
  return it->second;
}

const std::string* ConnectionDatabases::name(std::uint32_t number) const {
  const auto it = names_.find(number);
  return it == names_.end() ? nullptr : &it->second;
}

DatabaseHandle* ConnectionDatabases::handle(std::uint32_t number) {
  const std::string* database = name(number);
  return database ? file(*database) : nullptr;
}

DatabaseHandle* ConnectionDatabases::file(const std::string& database) {
  auto it = files_.find(database);
  if (it == files_.end()) {
    sqlite3* db = nullptr;
    // A handle serves one connection, which one thread drives at a time, so
    // SQLite's own per-call locking is not needed.
    constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    const std::string path = database_file_path(data_dir_, database);
    if (sqlite3_open_v2(path.c_str(), &db, kFlags, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return nullptr;
    }
    auto handle = std::make_unique<DatabaseHandle>(db);
    sqlite3_busy_timeout(db, static_cast<int>(lock_wait_ms_));
    if (!query::register_value_functions(db)) return nullptr;
    it = files_.emplace(database, std::move(handle)).first;
  }
  it->second->revalidate();
  return it->second.get();
}

void ConnectionDatabases::set_lock_wait(std::uint32_t ms) {
  if (ms == lock_wait_ms_) return;
  lock_wait_ms_ = ms;
  for (auto& [name, handle] : files_) sqlite3_busy_timeout(handle->db(), static_cast<int>(ms));
}

bool ConnectionDatabases::end_transactions(bool commit, std::string* error) {
  bool ok = true;
  for (auto& [name, handle] : files_) {
    sqlite3* db = handle->db();
    if (sqlite3_get_autocommit(db)) continue;
    char* message = nullptr;
    if (sqlite3_exec(db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, &message) != SQLITE_OK) {
      if (ok) *error = message ? message : "the transaction did not end";
      ok = false;
      // A COMMIT that cannot finish must not leave its changes pending.
      if (commit) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_free(message);
  }
  return ok;
}

std::optional<std::vector<std::uint8_t>> privilege_refusal(const std::string& user, DatabaseHandle& handle,
                                                           brenvox::wire::ObjectKey object, std::uint16_t column,
                                                           std::uint32_t required) {
  const brenvox::wire::ErrorWord word = handle.missing_right(user, object, column, required);
  if (word == 0) return std::nullopt;
  return error_reply(brenvox::wire::status_code(word), brenvox::wire::status_high(word));
}

}  // namespace dataserver
