// Prepared statements over the SQLite C interface.
#include "dataserver/store/sqlite/sqlite_statement.h"

namespace dataserver::sqlite {

// Wraps one sqlite3_stmt from prepare to finalize; callers bind parameters, step, then read the
// current row's columns. A failed prepare leaves stmt_ null: binds then do nothing and step()
// answers SQLITE_MISUSE, so a chain can be checked once at its end. The column reads have no such
// check and need a preceding SQLITE_ROW.
Statement::Statement(sqlite3* db, const char* sql) {
  if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
  // SQLite copies the bytes during the call, so the view may refer to a temporary.
  if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, number);
  return *this;
}

Statement& Statement::bind_double(int index, double number) {
  if (stmt_) sqlite3_bind_double(stmt_, index, number);
  return *this;
}

Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  if (stmt_) sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

int Statement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

std::string Statement::text(int column) const {
  // Fetched before the byte count, since this call may convert the value and change its length.
  const unsigned char* t = sqlite3_column_text(stmt_, column);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::string();
}

std::int64_t Statement::number(int column) const { return sqlite3_column_int64(stmt_, column); }

std::vector<std::uint8_t> Statement::blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  // A zero-length blob also gives a null pointer, so it reads like NULL; is_null() tells them
  // apart.
  return data ? std::vector<std::uint8_t>(data, data + sqlite3_column_bytes(stmt_, column)) : std::vector<std::uint8_t>();
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

bool exec_sql(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  // Copied first, as the message is freed next.
  if (error) *error = message ? message : "SQLite error";
  sqlite3_free(message);
  return false;
}

}  // namespace dataserver::sqlite
