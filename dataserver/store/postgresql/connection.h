// One connection to a PostgreSQL server: opening it from a conninfo,
// transactions, the lock wait and statement time limits, and the schema
// that stands for one DAL database. Statements (statement.h) run on it.
//
// Reads go through server-side cursors, which live in a transaction: a
// statement that opens one outside a transaction begins an implicit one,
// committed when the last open cursor closes, as an autocommit database
// commits once no statement is pending. A query whose rows all came in
// one answer is pending too until they are read: what runs beside it
// begins the implicit transaction. begin() turns an implicit transaction
// into the caller's own. One thread uses a connection at a time.
//
// Queries read whole run through a statement prepared once per SQL text
// on the connection, so the server parses and plans them once; the
// connection keeps a bounded number of them.
//
// Inside the caller's transaction every statement runs under a savepoint
// sent in the same round trip, so a statement that fails (a query too)
// undoes itself alone and the transaction goes on, where PostgreSQL would
// otherwise refuse everything up to the rollback.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dataserver/store/postgresql/error_kinds.h"
#include "dataserver/store/postgresql/libpq_library.h"
#include "engine/wire/session_formats.h"

namespace dataserver::postgresql {

class Connection {
 public:
  // Connects with libpq's conninfo (keywords or a URI); the client encoding
  // is UTF-8 and dates are ISO. Null and *error on failure; the message
  // never repeats the conninfo, which may hold a password.
  static std::unique_ptr<Connection> open(const std::string& conninfo, Error* error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs SQL text that takes no parameters (definitions, SET).
  bool exec(std::string_view sql);
  // The same, failing alone inside the caller's transaction.
  bool exec_alone(std::string_view sql);

  bool begin();
  // False when the transaction could not be committed, also when a
  // statement in it failed, which leaves it to be rolled back whole.
  bool commit();
  bool rollback();
  // True inside the caller's own transaction (not an implicit one).
  bool in_transaction() const { return transaction_ == Transaction::explicit_; }

  // The limits in milliseconds, 0 for none; sent only when they change.
  bool set_lock_timeout(std::uint32_t milliseconds);
  bool set_statement_timeout(std::uint32_t milliseconds);

  // The schema of a DAL database (a valid database name, kept in lower
  // case): made, chosen for the names that follow, dropped with all it holds.
  bool create_schema(std::string_view database);
  bool use_schema(std::string_view database);
  bool drop_schema(std::string_view database);

  // The limits are sent again at their next setting: a rollback to a
  // savepoint undoes the SETs made after it.
  void forget_limits() {
    lock_timeout_ = statement_timeout_ = -1;
    formats_sent_.reset();
  }
  // The session's formats as the connection's settings, which SQL the
  // store keeps reads; sent only when they change, and again after a
  // rollback undid them.
  bool set_session_formats(const brenvox::wire::SessionFormats& formats);

  // Notifications: listens on a channel, and counts what arrived since
  // the last call without waiting (their order and payloads are not kept).
  // The delivered ones are those libpq has read already, with the answers
  // to commands (a commit's own notices among them); taking them reads
  // nothing from the server.
  bool listen(std::string_view channel);
  int take_notifications();
  int take_delivered_notifications();

  // Rows changed by the last statement that changes rows.
  std::int64_t changes() const { return changes_; }
  const Error& error() const { return error_; }
  // Records a refusal of our own (a bad name, a misuse) as the error.
  void refuse(std::string message);

 private:
  friend class Statement;
  enum class Transaction { none, implicit, explicit_ };

  // One command of a round trip, with its parameters in libpq's arrays
  // (none when count is 0): SQL text, the preparing of sql under name, or
  // the run of the statement prepared under name.
  struct Command {
    const std::string* sql = nullptr;
    int count = 0;
    const Oid* types = nullptr;
    const char* const* values = nullptr;
    const int* lengths = nullptr;
    const int* formats = nullptr;
    enum class Kind { text, prepare, prepared } kind = Kind::text;
    const std::string* name = nullptr;
    bool* succeeded = nullptr;  // set when the command itself succeeded
  };
  // What a round trip's commands do to the transaction: a statement that
  // changes nothing of it, a cursor's opening, or a query read whole,
  // which never needs a transaction of its own.
  enum class Opening { none, cursor, read };

  explicit Connection(PGconn* conn) : conn_(conn) {}
  // Runs a statement's commands in one round trip, failing alone: under
  // the statement savepoint inside the caller's transaction, and after the
  // BEGIN of an implicit transaction when they open the first cursor
  // outside one. The result of the last command (the caller clears it), or
  // null with the error recorded and the commands' work undone.
  PGresult* run_alone(std::span<const Command> commands, Opening opening);
  // Runs a query with its parameters (sql names its text) through the
  // statement prepared for that text, preparing it in the same round trip
  // the first time; as run_alone for a read.
  PGresult* run_prepared(const Command& query);
  // Sends the commands as one pipeline: the result of the one at keep when
  // all succeeded, else null with the first failure (or null for a lost
  // connection) in *failure.
  PGresult* pipeline(std::span<const Command> commands, std::size_t keep, PGresult** failure);
  // Waits for the server's answer to begin, looking without sleeping first:
  // a lookup's answer usually comes sooner than a sleeping thread wakes.
  void await_quick_answer();
  // Undoes what ran since the statement savepoint; the failure's error
  // stays the one reported.
  void undo_statement();
  // Runs a parameterless command; false records the error.
  bool command(const std::string& sql);
  // Takes a result: true when its status is ok, else records the error
  // (and clears it). A null result is a lost connection.
  bool accept(PGresult* result, ExecStatusType ok);
  bool set_limit(const char* setting, std::uint32_t milliseconds, std::int64_t* current);
  // A schema command on a DAL database's schema (a valid name).
  bool schema_command(std::string_view verb, std::string_view database, std::string_view tail);

  // The prepared statement for a query text and its parameter types (the
  // key): its name, and whether it must be prepared first.
  struct PreparedName {
    const std::string* name;
    bool fresh;
  };
  PreparedName prepared_name(const std::string& key);
  // Drops the server's statement prepared for the key.
  void forget_prepared(const std::string& key);

  // Cursor bookkeeping for statements.
  std::string next_cursor_name();
  // Closes a cursor of the current transaction, committing the implicit
  // transaction with the same round trip when it is its last cursor; false
  // when that commit failed.
  bool close_cursor(const std::string& cursor);
  // Every cursor lives until the end of its transaction: statements keep
  // the number they opened in and see a change as their cursor gone.
  std::uint64_t transaction_number() const { return transaction_number_; }
  // A query read whole with rows still to read counts as an open reader
  // outside the caller's transaction; closing the last one commits the
  // implicit transaction begun beside it (false when that commit failed).
  std::uint64_t open_reader();
  bool close_reader(std::uint64_t transaction);
  enum class Ending { committed, rolled_back };
  void end_transaction(Ending ending);

  PGconn* conn_ = nullptr;
  Error error_;
  std::int64_t changes_ = 0;
  Transaction transaction_ = Transaction::none;
  // Open cursors and pending whole reads outside the caller's transaction.
  int implicit_readers_ = 0;
  std::uint64_t transaction_number_ = 0;
  std::uint64_t cursors_made_ = 0;
  std::int64_t lock_timeout_ = -1;  // -1: not sent yet
  std::int64_t statement_timeout_ = -1;
  std::optional<brenvox::wire::SessionFormats> formats_sent_;
  struct Prepared {
    std::string name;
    std::uint64_t last_use = 0;
  };
  std::unordered_map<std::string, Prepared> prepared_;  // by SQL text and parameter types
  std::uint64_t prepared_made_ = 0;
  std::uint64_t prepared_uses_ = 0;
};

}  // namespace dataserver::postgresql
