// The backend interface over the SQLite C interface: a connection owns one
// sqlite3 handle, its statements one sqlite3_stmt each. The SQLite-only
// parts of the store (database files, backups) reach the raw handle here.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::sqlite {

class SqliteConnection;

class SqliteStatement final : public store::Statement {
 public:
  SqliteStatement(SqliteConnection& connection, std::string_view sql, bool kept);
  ~SqliteStatement() override;

  bool ok() const override { return stmt_ != nullptr; }
  store::Connection& connection() const override;
  const std::string& sql() const override { return sql_; }

  SqliteStatement& bind_null(int index) override;
  SqliteStatement& bind(int index, std::int64_t number) override;
  SqliteStatement& bind_double(int index, double number) override;
  SqliteStatement& bind(int index, std::string_view text) override;
  SqliteStatement& bind_blob(int index, std::span<const std::uint8_t> bytes) override;
  SqliteStatement& bind_borrowed(int index, std::string_view text) override;
  SqliteStatement& bind_blob_borrowed(int index, std::span<const std::uint8_t> bytes) override;

  store::Step step() override;
  void reset() override;

  int column_count() const override { return sqlite3_column_count(stmt_); }
  store::ValueKind kind(int column) const override;
  std::int64_t number(int column) const override { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const override { return sqlite3_column_double(stmt_, column); }
  std::string_view text_view(int column) const override;
  std::span<const std::uint8_t> blob_view(int column) const override;

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  // Text or a blob, copied by SQLite (SQLITE_TRANSIENT) or read in place
  // until the next reset (SQLITE_STATIC).
  SqliteStatement& bind_bytes(int index, const void* bytes, std::size_t size, bool text,
                              sqlite3_destructor_type lifetime);

  SqliteConnection& connection_;
  std::string sql_;
  sqlite3_stmt* stmt_ = nullptr;
};

class SqliteConnection final : public store::Connection {
 public:
  // Takes db over; it is closed with the connection.
  explicit SqliteConnection(sqlite3* db);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  store::Backend backend() const override { return store::Backend::sqlite; }
  std::unique_ptr<store::Statement> prepare(std::string_view sql) override;
  std::unique_ptr<store::Statement> prepare_kept(std::string_view sql) override;
  bool execute(const std::string& sql, std::string* error) override;

  bool begin_write(std::string* error) override;
  bool commit(std::string* error) override;
  bool rollback(std::string* error) override;
  bool in_transaction() const override { return sqlite3_get_autocommit(db_) == 0; }

  std::int64_t rows_changed() const override { return sqlite3_changes64(db_); }
  std::int64_t last_insert_id() const override { return sqlite3_last_insert_rowid(db_); }

  void set_lock_wait(std::uint32_t ms) override;
  void set_time_limit(std::uint32_t ms) override;

  std::string last_error() const override { return sqlite3_errmsg(db_); }
  store::ErrorKind last_error_kind() const override;

  std::int64_t data_version() override;
  std::int64_t data_version_held() override;
  void release_snapshot() override;
  store::CollationDefined define_collation(const std::string& name, store::TextOrder order) override;

  std::optional<std::uint64_t> value_size(const store::ValueCell& cell) override;
  bool read_value(const store::ValueCell& cell, std::uint64_t offset, std::span<std::uint8_t> out) override;
  bool write_value(const store::ValueCell& cell, std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  std::uint64_t longest_value() const override;

  bool checkpoint(std::string* error) override;
  std::string table_faults(const std::string& table) override;

  sqlite3* handle() const { return db_; }

 private:
  static int deadline_passed(void* self);
  static int committing(void* self);
  static void transaction_ended(void* self);
  bool writing() const { return holds_write_lock_ && sqlite3_get_autocommit(db_) == 0; }
  sqlite3_blob* open_blob(const store::ValueCell& cell, bool writing);

  sqlite3* db_;
  // Kept: asked before every request. Left stepped (not reset) while a
  // request holds its snapshot: the open statement keeps the read
  // transaction the request's own reads then join.
  std::unique_ptr<store::Statement> data_version_;
  // Set by begin_write until its transaction ends: the connection holds
  // the file's write lock, so no other one commits meanwhile and the
  // version read then (-1: none yet) needs no asking again.
  bool holds_write_lock_ = false;
  std::int64_t version_while_writing_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  bool deadline_checked_ = false;  // the progress handler that checks it is installed
};

}  // namespace dataserver::sqlite
