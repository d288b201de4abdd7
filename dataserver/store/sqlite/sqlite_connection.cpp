// Backend connections and statements over the SQLite C interface.
#include "dataserver/store/sqlite/sqlite_connection.h"

#include <limits>

#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/sqlite/sqlite_backend.h"
#include "dataserver/store/sqlite/unicode_functions.h"
#include "dataserver/store/sqlite/value_functions.h"

namespace dataserver::sqlite {
namespace {

// Implements the backend's connections and statements on SQLite handles. open_with opens a handle,
// hands it to a SqliteConnection and registers the value functions; the connection then makes
// statements that refer back to it. A statement that fails to compile is still returned, and its
// error shows at the first step. The connection also tracks its write lock and the data version
// read under it, which the commit and rollback hooks clear. The statement behind data_version_
// doubles as the holder of a read snapshot.
constexpr int kCheckEverySteps = 10000;  // virtual machine steps between deadline checks

std::unique_ptr<store::Connection> open_with(const char* path, int flags, std::string* error) {
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the handle, so a connection and its statements must
  // not be used by two threads at once.
  if (sqlite3_open_v2(path, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    if (error) *error = db ? sqlite3_errmsg(db) : "cannot open " + std::string(path);
    sqlite3_close(db);
    return nullptr;
  }
  // The connection owns the handle from here, so a failed registration closes it on return, after
  // the message has been copied.
  auto connection = std::make_unique<SqliteConnection>(db);
  if (!register_value_functions(db) || !register_unicode_functions(db)) {
    if (error) *error = sqlite3_errmsg(db);
    return nullptr;
  }
  return connection;
}

}  // namespace

std::unique_ptr<store::Connection> open_database(const std::string& path, OpenMode mode, std::string* error) {
  // Neither mode includes SQLITE_OPEN_CREATE, so a missing file is an error and not a new
  // database.
  const int access = mode == OpenMode::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  return open_with(path.c_str(), access | SQLITE_OPEN_NOFOLLOW, error);
}

std::unique_ptr<store::Connection> open_private(std::string* error) {
  // An empty name is a private on-disk database removed when it closes.
  return open_with("", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
}

SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql, bool kept)
    : connection_(connection), sql_(sql) {
  const unsigned flags = kept ? SQLITE_PREPARE_PERSISTENT : 0;
  // Only the first statement of the text is compiled; the null last argument drops what follows
  // it.
  if (sqlite3_prepare_v3(connection.handle(), sql_.c_str(), static_cast<int>(sql_.size()), flags, &stmt_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(stmt_);
    // A null stmt_ marks the failure: the binds and reset then do nothing, and step reports the
    // error.
    stmt_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

store::Connection& SqliteStatement::connection() const { return connection_; }

SqliteStatement& SqliteStatement::bind_null(int index) {
  if (stmt_) sqlite3_bind_null(stmt_, index);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t number) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, number);
  return *this;
}

SqliteStatement& SqliteStatement::bind_double(int index, double number) {
  if (stmt_) sqlite3_bind_double(stmt_, index, number);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller may let them go at
  // once.
  return bind_bytes(index, text.data(), text.size(), true, SQLITE_TRANSIENT);
}

SqliteStatement& SqliteStatement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  return bind_bytes(index, bytes.data(), bytes.size(), false, SQLITE_TRANSIENT);
}

// reset() clears the bindings, so SQLite never reads borrowed bytes after
// their owner may have let them go.
SqliteStatement& SqliteStatement::bind_borrowed(int index, std::string_view text) {
  // SQLITE_STATIC makes no copy: the text must stay alive and unchanged until reset, a new binding
  // or the statement's end.
  return bind_bytes(index, text.data(), text.size(), true, SQLITE_STATIC);
}

SqliteStatement& SqliteStatement::bind_blob_borrowed(int index, std::span<const std::uint8_t> bytes) {
  return bind_bytes(index, bytes.data(), bytes.size(), false, SQLITE_STATIC);
}

SqliteStatement& SqliteStatement::bind_bytes(int index, const void* bytes, std::size_t size, bool text,
                                             sqlite3_destructor_type lifetime) {
  if (!stmt_) return *this;
  // SQLite binds NULL when the pointer is null, so an empty view without data becomes NULL and not
  // an empty text.
  const int length = static_cast<int>(size);
  if (text)
    sqlite3_bind_text(stmt_, index, static_cast<const char*>(bytes), length, lifetime);
  else
    sqlite3_bind_blob(stmt_, index, bytes, length, lifetime);
  return *this;
}

store::Step SqliteStatement::step() {
  if (!stmt_) return store::Step::error;
  switch (sqlite3_step(stmt_)) {
    case SQLITE_ROW: return store::Step::row;
    case SQLITE_DONE: return store::Step::done;
    // Busy, constraint and interrupt codes all end here; last_error_kind tells them apart.
    default: return store::Step::error;
  }
}

void SqliteStatement::reset() {
  if (!stmt_) return;
  sqlite3_reset(stmt_);
  // sqlite3_reset alone would keep the old values. After this, a parameter not bound again is
  // NULL.
  sqlite3_clear_bindings(stmt_);
}

store::ValueKind SqliteStatement::kind(int column) const {
  // Ask for the kind before reading the value: text_view can make SQLite convert the column, after
  // which its type is undefined.
  switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return store::ValueKind::integer;
    case SQLITE_FLOAT: return store::ValueKind::real;
    case SQLITE_TEXT: return store::ValueKind::text;
    case SQLITE_BLOB: return store::ValueKind::blob;
    default: return store::ValueKind::null;
  }
}

std::string_view SqliteStatement::text_view(int column) const {
  // The text is fetched before its length, so that the length is that of the UTF-8 form. The view
  // belongs to SQLite and ends with the next step, reset or finalize.
  const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return t ? std::string_view(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string_view();
}

std::span<const std::uint8_t> SqliteStatement::blob_view(int column) const {
  const auto* b = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  // SQLite gives a null pointer for a blob of length zero as well as for NULL, so both come back
  // as an empty span; kind tells them apart.
  return b ? std::span<const std::uint8_t>(b, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
           : std::span<const std::uint8_t>();
}

SqliteConnection::SqliteConnection(sqlite3* db) : db_(db) {
  // Every commit and rollback, the automatic ones too, ends what a write
  // lock settled.
  sqlite3_commit_hook(db_, &SqliteConnection::committing, this);
  sqlite3_rollback_hook(db_, &SqliteConnection::transaction_ended, this);
}

int SqliteConnection::committing(void* self) {
  transaction_ended(self);
  // Any other value would turn the commit into a rollback.
  return 0;  // the commit goes ahead
}

void SqliteConnection::transaction_ended(void* self) {
  auto* connection = static_cast<SqliteConnection*>(self);
  connection->holds_write_lock_ = false;
  // -1 stands for no version remembered.
  connection->version_while_writing_ = -1;
}

bool SqliteConnection::begin_write(std::string* error) {
  // IMMEDIATE takes the write lock now and not at the first write. No other connection can commit
  // until it ends, which is what lets the data version be remembered meanwhile.
  if (!execute("BEGIN IMMEDIATE", error)) return false;
  holds_write_lock_ = true;
  version_while_writing_ = -1;
  return true;
}

SqliteConnection::~SqliteConnection() {
  drop_reused();
  // Finalized by hand because members are destroyed only after this body, when the close below has
  // already run.
  data_version_.reset();
  // A statement still held elsewhere keeps the handle until it is finalized.
  sqlite3_close_v2(db_);
}

std::unique_ptr<store::Statement> SqliteConnection::prepare(std::string_view sql) {
  return std::make_unique<SqliteStatement>(*this, sql, false);
}

std::unique_ptr<store::Statement> SqliteConnection::prepare_kept(std::string_view sql) {
  return std::make_unique<SqliteStatement>(*this, sql, true);
}

bool SqliteConnection::execute(const std::string& sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  if (error) *error = message ? message : "SQLite error";
  // The message was allocated by SQLite and must go back through its own free; null is allowed.
  sqlite3_free(message);
  return false;
}

// Without an open transaction both this and rollback succeed and run nothing, so callers may end
// one that SQLite has already ended.
bool SqliteConnection::commit(std::string* error) { return !in_transaction() || execute("COMMIT", error); }

bool SqliteConnection::rollback(std::string* error) { return !in_transaction() || execute("ROLLBACK", error); }

void SqliteConnection::set_lock_wait(std::uint32_t ms) {
  // SQLite takes an int, and a value of zero or less turns waiting off. The cap keeps 4000000000
  // from becoming negative: it waits 2147483647 ms instead.
  sqlite3_busy_timeout(db_, static_cast<int>(std::min<std::uint32_t>(ms, std::numeric_limits<int>::max())));
}

void SqliteConnection::set_time_limit(std::uint32_t ms) {
  // The handler stays once installed: without a limit its deadline never
  // comes, and every statement sets one.
  if (ms == 0) {
    deadline_ = std::chrono::steady_clock::time_point::max();
    return;
  }
  // The limit runs from this call, on a clock that changes of the system time do not move. The
  // handler reads deadline_ afresh, so later calls need only set it.
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  if (deadline_checked_) return;
  sqlite3_progress_handler(db_, kCheckEverySteps, &SqliteConnection::deadline_passed, this);
  deadline_checked_ = true;
}

int SqliteConnection::deadline_passed(void* self) {
  // A nonzero result makes SQLite stop the running statement with SQLITE_INTERRUPT, which
  // last_error_kind reports as interrupted. The check comes between steps, so a statement can
  // overrun its limit a little.
  return std::chrono::steady_clock::now() >= static_cast<SqliteConnection*>(self)->deadline_ ? 1 : 0;
}

store::ErrorKind SqliteConnection::last_error_kind() const {
  const int code = sqlite3_extended_errcode(db_);
  switch (code) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return store::ErrorKind::none;
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: return store::ErrorKind::duplicate_key;
    case SQLITE_CONSTRAINT_NOTNULL: return store::ErrorKind::null_in_not_null;
    case SQLITE_CONSTRAINT_TRIGGER: return store::ErrorKind::trigger_raised;
    case SQLITE_INTERRUPT: return store::ErrorKind::interrupted;
    default: break;
  }
  // Every kind of busy or locked (a writer elsewhere, a snapshot gone
  // stale) means the same to the client: try again later.
  const int primary = code & 0xFF;
  // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
  // 0xFF is 5, SQLITE_BUSY.
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? store::ErrorKind::locked : store::ErrorKind::other;
}

std::int64_t SqliteConnection::data_version() {
  if (writing() && version_while_writing_ >= 0) return version_while_writing_;
  // Reads the version and lets the snapshot go at once; callers that need the data to stay at that
  // version use data_version_held and release_snapshot.
  const std::int64_t version = data_version_held();
  release_snapshot();
  return version;
}

std::int64_t SqliteConnection::data_version_held() {
  // A writer's own transaction is its snapshot: there is none to hold.
  if (writing() && version_while_writing_ >= 0) return version_while_writing_;
  if (!data_version_) data_version_ = prepare_kept("PRAGMA data_version");
  data_version_->reset();  // a snapshot still held is let go first
  std::int64_t version = -1;
  // The statement is left standing on its row on purpose: as long as it is not reset, its read
  // transaction stays open.
  if (data_version_->step() == store::Step::row) version = data_version_->number(0);
  // Remembered only under the write lock, as otherwise another connection could change it at any
  // time. A failed read leaves -1, which the test above does not take for a version.
  version_while_writing_ = writing() ? version : -1;
  return version;
}

void SqliteConnection::release_snapshot() {
  if (data_version_) data_version_->reset();
}

store::CollationDefined SqliteConnection::define_collation(const std::string& name, store::TextOrder order) {
  // SQLite refuses to replace a collation while any statement runs, and
  // the held version question is one.
  release_snapshot();
  // SQLite keeps a bare pointer to the rule and calls it in later comparisons, so the rule lives
  // on the heap. On success SQLite owns it and deletes it through release when the collation is
  // replaced or the connection closes.
  auto* kept = new store::TextOrder(std::move(order));
  const auto compare = [](void* rule, int a_size, const void* a, int b_size, const void* b) {
    return (*static_cast<store::TextOrder*>(rule))(std::string_view(static_cast<const char*>(a), a_size),
                                                   std::string_view(static_cast<const char*>(b), b_size));
  };
  const auto release = [](void* rule) { delete static_cast<store::TextOrder*>(rule); };
  const int rc = sqlite3_create_collation_v2(db_, name.c_str(), SQLITE_UTF8, kept, compare, release);
  if (rc == SQLITE_OK) return store::CollationDefined::defined;
  release(kept);  // not taken over on failure
  // Busy means statements of the connection use the collation already.
  return rc == SQLITE_BUSY ? store::CollationDefined::in_use : store::CollationDefined::refused;
}

sqlite3_blob* SqliteConnection::open_blob(const store::ValueCell& cell, bool writing) {
  sqlite3_blob* blob = nullptr;
  // Opens the value by its row id in the main database, without reading it whole. This fails for a
  // missing row and for a value that is neither text nor blob, such as NULL. The caller must close
  // the handle it gets.
  if (sqlite3_blob_open(db_, "main", cell.table.c_str(), cell.column.c_str(), cell.row, writing ? 1 : 0, &blob) !=
      SQLITE_OK) {
    sqlite3_blob_close(blob);
    return nullptr;
  }
  return blob;
}

std::optional<std::uint64_t> SqliteConnection::value_size(const store::ValueCell& cell) {
  sqlite3_blob* blob = open_blob(cell, false);
  if (!blob) return std::nullopt;
  // For a text this counts bytes, not characters.
  const int n = sqlite3_blob_bytes(blob);
  sqlite3_blob_close(blob);
  return static_cast<std::uint64_t>(n);
}

bool SqliteConnection::read_value(const store::ValueCell& cell, std::uint64_t offset, std::span<std::uint8_t> out) {
  sqlite3_blob* blob = open_blob(cell, false);
  if (!blob) return false;
  const auto size = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob));
  // Comparing with size - offset avoids a sum that could overflow, and the first test keeps the
  // difference from wrapping. With 10 bytes stored, offset 8 and 4 wanted, 4 <= 2 fails and
  // nothing is read. Past these tests both numbers fit the int casts, since size came from an int.
  const bool ok =
      offset <= size && out.size() <= size - offset &&
      sqlite3_blob_read(blob, out.data(), static_cast<int>(out.size()), static_cast<int>(offset)) == SQLITE_OK;
  sqlite3_blob_close(blob);
  return ok;
}

bool SqliteConnection::write_value(const store::ValueCell& cell, std::uint64_t offset,
                                   std::span<const std::uint8_t> bytes) {
  sqlite3_blob* blob = open_blob(cell, true);
  if (!blob) return false;
  const auto size = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob));
  // Writes over existing bytes only: this interface cannot make a value longer, so a range past
  // the end is refused whole. The value must have been stored at its full size before.
  const bool ok =
      offset <= size && bytes.size() <= size - offset &&
      sqlite3_blob_write(blob, bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(offset)) == SQLITE_OK;
  sqlite3_blob_close(blob);
  return ok;
}

std::uint64_t SqliteConnection::longest_value() const {
  // A limit of -1 changes nothing and returns the current one.
  return static_cast<std::uint64_t>(sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, -1));
}

// PASSIVE copies what it can from the log into the database file without waiting for readers or
// writers.
bool SqliteConnection::checkpoint(std::string* error) {
  // A reader that holds the log back leaves the rest for the next
  // checkpoint; that is not a failure.
  if (sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK) return true;
  if (error) *error = sqlite3_errmsg(db_);
  return false;
}

std::string SqliteConnection::table_faults(const std::string& table) {
  SqliteStatement check(*this, "PRAGMA integrity_check(" + sql_identifier(table) + ")", false);
  std::string faults;
  while (check.step() == store::Step::row) {
    const std::string line = check.text(0);
    // A sound table gives the single row "ok" and so an empty result. Otherwise there is a row for
    // each fault, and rows "a" and "b" are joined as "a; b".
    if (line != "ok") faults += (faults.empty() ? "" : "; ") + line;
  }
  return faults;
}

}  // namespace dataserver::sqlite
