// Open SELECT statements and the prepared statements kept for reuse.
#include "dataserver/server/open_selects.h"

namespace dataserver {
namespace {

constexpr std::size_t kMaxIdleStatements = 32;

}  // namespace

OpenSelect::~OpenSelect() {
  // Reset only: the statement belongs to the connection's cache.
  if (statement) sqlite3_reset(statement);
}

OpenSelects::~OpenSelects() {
  open_.clear();
  for (auto& [sql, s] : idle_) sqlite3_finalize(s);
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
