// The backend as the dataserver uses it: a connection to one database that
// prepares and runs parametrised SQL, holds a transaction, and reports its
// failures as a message plus a backend-neutral kind; and the statements it
// prepares. SQL text keeps "?" placeholders numbered from 1 in the order
// they appear; a backend that numbers its own rewrites them. How a
// connection is opened is each backend's own (store/sqlite, store/postgresql).
// A connection and its statements belong to one thread; a statement never
// outlives its connection.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dataserver::store {

enum class Step { row, done, error };

// The storage class of a column of the current row.
enum class ValueKind { null, integer, real, text, blob };

// Which backend a connection reaches: the SQL it speaks follows from it.
enum class Backend { sqlite, postgresql };

// Why the last call failed, in the terms the server answers with.
enum class ErrorKind {
  none,
  locked,            // another connection holds a lock, or a snapshot went stale: try again
  duplicate_key,     // a primary key or unique index refused the row
  null_in_not_null,  // a NOT NULL column refused a NULL
  trigger_raised,    // a trigger aborted the statement with its own message
  interrupted,       // the statement time limit struck
  other,
};

class Connection;

// One prepared statement. Reads of the current row are valid until the
// next step or reset; text and blob views point into the backend's row.
class Statement {
 public:
  virtual ~Statement() = default;

  // False when the SQL did not prepare; such a statement steps to error
  // with the backend's message on its connection.
  virtual bool ok() const = 0;
  virtual Connection& connection() const = 0;
  virtual const std::string& sql() const = 0;

  virtual Statement& bind_null(int index) = 0;
  virtual Statement& bind(int index, std::int64_t number) = 0;
  virtual Statement& bind_double(int index, double number) = 0;
  virtual Statement& bind(int index, std::string_view text) = 0;
  virtual Statement& bind_blob(int index, std::span<const std::uint8_t> bytes) = 0;
  // The same for bytes the caller keeps unchanged until the next reset,
  // which a backend may then read in place instead of copying.
  virtual Statement& bind_borrowed(int index, std::string_view text) { return bind(index, text); }
  virtual Statement& bind_blob_borrowed(int index, std::span<const std::uint8_t> bytes) {
    return bind_blob(index, bytes);
  }

  virtual Step step() = 0;
  // Back to before the first step, the bindings cleared, for reuse.
  virtual void reset() = 0;

  virtual int column_count() const = 0;
  virtual ValueKind kind(int column) const = 0;
  virtual std::int64_t number(int column) const = 0;
  virtual double real(int column) const = 0;
  virtual std::string_view text_view(int column) const = 0;
  virtual std::span<const std::uint8_t> blob_view(int column) const = 0;

  bool is_null(int column) const { return kind(column) == ValueKind::null; }
  std::string text(int column) const { return std::string(text_view(column)); }
  std::vector<std::uint8_t> blob(int column) const {
    const auto bytes = blob_view(column);
    return {bytes.begin(), bytes.end()};
  }
};

// Where a long value lies: a table's column in the row of that row id.
struct ValueCell {
  std::string table;
  std::string column;
  std::int64_t row = 0;
};

// What defining a collation did.
enum class CollationDefined { defined, in_use, refused };

// Orders two texts as stored (UTF-8): negative, zero or positive.
using TextOrder = std::function<int(std::string_view, std::string_view)>;

class Connection {
 public:
  virtual ~Connection() = default;

  virtual Backend backend() const = 0;

  // Never null; see Statement::ok.
  virtual std::unique_ptr<Statement> prepare(std::string_view sql) = 0;
  // The same for a statement the caller keeps and reuses many times, so
  // the backend may plan it for the long run.
  virtual std::unique_ptr<Statement> prepare_kept(std::string_view sql) = 0;
  // A statement for sql that the connection prepares on first use and
  // keeps, handed out reset each time: for a statement the server runs on
  // every row or request. Not for one that a caller further up may be
  // stepping through.
  Statement& reused(std::string_view sql) {
    auto it = reused_.find(sql);
    if (it == reused_.end() || !it->second->ok()) {
      // A failed preparation is tried again next time.
      if (it != reused_.end()) reused_.erase(it);
      it = reused_.emplace(std::string(sql), prepare_kept(sql)).first;
    }
    it->second->reset();
    return *it->second;
  }
  // Runs SQL without parameters (one or more statements); false with the
  // backend's message.
  virtual bool execute(const std::string& sql, std::string* error) = 0;

  // A transaction that takes the write lock at once, so it cannot fail
  // later for a lock another writer took in between.
  virtual bool begin_write(std::string* error) = 0;
  // Ending a transaction when none is open succeeds.
  virtual bool commit(std::string* error) = 0;
  virtual bool rollback(std::string* error) = 0;
  virtual bool in_transaction() const = 0;

  // Rows the last INSERT, UPDATE or DELETE changed.
  virtual std::int64_t rows_changed() const = 0;
  // The row id of the last row inserted.
  virtual std::int64_t last_insert_id() const = 0;

  // How long a call waits for a lock another connection holds before it
  // fails as locked; 0 fails at once.
  virtual void set_lock_wait(std::uint32_t ms) = 0;
  // How long each statement may run before it fails as interrupted; 0
  // for no limit.
  virtual void set_time_limit(std::uint32_t ms) = 0;

  virtual std::string last_error() const = 0;
  virtual ErrorKind last_error_kind() const = 0;

  // A number that changes when another connection changed the database,
  // so that what was read from its catalog can be kept until then.
  virtual std::int64_t data_version() = 0;
  // The same for a request that only reads: the backend may keep the
  // snapshot the question took until release_snapshot(), so that the
  // request's reads see the state the version describes and take no locks
  // of their own. A writer elsewhere is not held up; nothing may be
  // written through this connection before the release.
  virtual std::int64_t data_version_held() { return data_version(); }
  virtual void release_snapshot() {}

  // A collation the translated SQL names, ordering as the given rule.
  // in_use when statements already use one of that name (it stays).
  virtual CollationDefined define_collation(const std::string& name, TextOrder order) = 0;

  // Long values, read and written in byte ranges without loading them
  // whole.
  virtual std::optional<std::uint64_t> value_size(const ValueCell& cell) = 0;
  // Reads out.size() bytes from offset; false when they are not all there.
  virtual bool read_value(const ValueCell& cell, std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // Overwrites bytes at offset inside the value; false when the range
  // passes its end.
  virtual bool write_value(const ValueCell& cell, std::uint64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // The longest value the backend keeps.
  virtual std::uint64_t longest_value() const = 0;

  // Moves what the write-ahead log holds into the database itself, as far
  // as readers allow; false with a message when the backend fails.
  virtual bool checkpoint(std::string* error) = 0;
  // The faults the backend's own check finds in a table and its indexes,
  // one per line; empty when it is sound.
  virtual std::string table_faults(const std::string& table) = 0;

 protected:
  // For the backends' destructors: the kept statements go before the
  // backend's own handle.
  void drop_reused() { reused_.clear(); }

 private:
  std::map<std::string, std::unique_ptr<Statement>, std::less<>> reused_;
};

}  // namespace dataserver::store
