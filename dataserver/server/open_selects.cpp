// Open SELECT statements and the connection's database handles.
#include "dataserver/server/open_selects.h"

#include "dataserver/query/sql_functions.h"

namespace dataserver {
namespace {

constexpr int kBusyWaitMs = 5000;
constexpr std::size_t kMaxIdleStatements = 32;

}  // namespace

OpenSelect::~OpenSelect() {
  // Reset only: the statement belongs to the connection's cache.
  if (statement) sqlite3_reset(statement);
}

OpenSelects::~OpenSelects() {
  open_.clear();
  for (auto& [sql, s] : idle_) sqlite3_finalize(s);
  for (auto& [path, handle] : databases_) {
    sqlite3* db = handle.db;
    // Statements still prepared on the handle are finalized with it.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(s);
    sqlite3_close(db);
  }
}

void DatabaseHandle::revalidate() {
  tables.revalidate(db);
  if (tables.changed()) read_rights.clear();
}

DatabaseHandle* OpenSelects::database(const std::string& path) {
  if (auto it = databases_.find(path); it != databases_.end()) return &it->second;
  sqlite3* db = nullptr;
  // A handle serves one connection, which one thread drives at a time, so
  // SQLite's own per-call locking is not needed.
  constexpr int kFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, kFlags, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kBusyWaitMs);
  if (!query::register_value_functions(db)) {
    sqlite3_close(db);
    return nullptr;
  }
  DatabaseHandle& handle = databases_[path];
  handle.db = db;
  return &handle;
}

bool OpenSelects::end_transactions(bool commit, std::string* error) {
  bool ok = true;
  for (auto& [path, handle] : databases_) {
    if (sqlite3_get_autocommit(handle.db)) continue;
    char* message = nullptr;
    if (sqlite3_exec(handle.db, commit ? "COMMIT" : "ROLLBACK", nullptr, nullptr, &message) != SQLITE_OK) {
      if (ok) *error = message ? message : "the transaction did not end";
      ok = false;
      // A COMMIT that cannot finish must not leave its changes pending.
      if (commit) sqlite3_exec(handle.db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_free(message);
  }
  return ok;
}

sqlite3_stmt* OpenSelects::prepare(sqlite3* db, const std::string& sql, std::string* error) {
  if (auto it = idle_.find(sql); it != idle_.end() && sqlite3_db_handle(it->second) == db) {
    sqlite3_stmt* s = it->second;
    idle_.erase(it);
    sqlite3_clear_bindings(s);
    return s;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr) !=
      SQLITE_OK) {
    *error = sqlite3_errmsg(db);
    sqlite3_finalize(s);
    return nullptr;
  }
  return s;
}

void OpenSelects::give_back(sqlite3_stmt* s) {
  if (!s) return;
  sqlite3_reset(s);
  const std::string sql = sqlite3_sql(s);
  auto it = idle_.find(sql);
  if (it == idle_.end() && idle_.size() < kMaxIdleStatements) {
    idle_[sql] = s;
    return;
  }
  sqlite3_finalize(s);
}

std::uint32_t OpenSelects::keep(std::unique_ptr<OpenSelect> select) {
  if (open_.size() >= kMaxOpen) return 0;
  std::uint32_t id = next_id_++;
  if (id == 0) id = next_id_++;  // 0 means "no statement" on the wire
  open_[id] = std::move(select);
  return id;
}

OpenSelect* OpenSelects::find(std::uint32_t id) {
  const auto it = open_.find(id);
  return it == open_.end() ? nullptr : it->second.get();
}

void OpenSelects::release(std::uint32_t id) {
  const auto it = open_.find(id);
  if (it == open_.end()) return;
  sqlite3_stmt* s = it->second->statement;
  it->second->statement = nullptr;
  open_.erase(it);
  give_back(s);
}

}  // namespace dataserver
