// A prepared SQLite statement that finalizes itself, with the binding and
// column reads the store uses. Values are always bound, never spliced into
// the SQL text.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dataserver::sqlite {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t number);
  Statement& bind_double(int index, double number);
  Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step();
  std::string text(int column) const;
  std::int64_t number(int column) const;
  std::vector<std::uint8_t> blob(int column) const;
  bool is_null(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs SQL text without parameters; false and the message on failure.
bool exec_sql(sqlite3* db, const char* sql, std::string* error);

}  // namespace dataserver::sqlite
