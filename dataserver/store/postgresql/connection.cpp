// Opening, transactions, limits and schemas of a PostgreSQL connection.
#include "dataserver/store/postgresql/connection.h"

#include <poll.h>

#include <algorithm>
#include <vector>

#include "dataserver/store/conversion_warnings.h"
#include "dataserver/store/postgresql/identifiers.h"
#include "dataserver/store/postgresql/session_settings.h"
#include "dataserver/store/sql_quoting.h"
#include "platform/os/spinning_poll.h"

namespace dataserver::postgresql {

namespace {

// Settings every connection starts with: texts are exchanged as UTF-8 and
// converted at our edge; dates and times are ISO text both ways; floats
// come back with every digit they need to read back the same.
constexpr const char* kSessionSettings =
    "SET datestyle = 'ISO, YMD'; SET intervalstyle = 'iso_8601'; SET extra_float_digits = 3";
constexpr const char* kDefaultConnectSeconds = "10";
// The savepoint a statement of the caller's transaction runs under.
const std::string kSavepointStatement = "SAVEPOINT dal_statement";
const std::string kReleaseStatement = "RELEASE SAVEPOINT dal_statement";
// A commit that sends notifications waits for the cluster's one
// notification-queue lock, which other commits hold only for a moment; the
// client's short lock wait (1 ms for none) is meant for rows, and must not
// roll back a finished transaction under load.
constexpr const char* kCommitLockWait = "SET LOCAL lock_timeout = 5000; COMMIT";
constexpr const char* kUndoStatement = "ROLLBACK TO SAVEPOINT dal_statement; RELEASE SAVEPOINT dal_statement";
const std::string kBeginImplicit = "BEGIN";
// The statements a connection keeps prepared, each a few kilobytes of the
// server's memory: enough for the queries of the screens in use.
constexpr std::size_t kMaxPrepared = 64;
// The server refuses to run a prepared statement whose result columns a
// table's new definition changed; it is prepared again.
constexpr std::string_view kFeatureNotSupported = "0A000";

// libpq's message without the trailing newline and with the password, if
// the conninfo names one, blotted out wherever it shows.
std::string clean_message(std::string message, const std::string& password) {
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  if (password.empty()) return message;
  for (std::size_t at = message.find(password); at != std::string::npos; at = message.find(password, at + 3))
    message.replace(at, password.size(), "***");
  return message;
}

// The server's notices (a DROP ... IF EXISTS that found nothing, a name
// cut to its longest length) are remarks, not failures: libpq would print
// them on stderr, which stays quiet. What fails comes back as an error.
// Only a conversion's own warning is kept, for the request's reply.
void drop_notice(void*, const PGresult* notice) {
  const char* primary = libpq().PQresultErrorField(notice, PG_DIAG_MESSAGE_PRIMARY);
  if (primary) store::note_conversion_warning(store::conversion_warning_of(primary));
}

}  // namespace

std::unique_ptr<Connection> Connection::open(const std::string& conninfo, Error* error) {
  std::string unusable;
  if (!load_libpq(&unusable)) {
    *error = {ErrorKind::other, {}, unusable};
    return nullptr;
  }
  // Parsed first so a malformed conninfo is refused without libpq's
  // message, which quotes the text around the fault.
  char* parse_error = nullptr;
  PQconninfoOption* options = libpq().PQconninfoParse(conninfo.c_str(), &parse_error);
  if (!options) {
    if (parse_error) libpq().PQfreemem(parse_error);
    *error = {ErrorKind::other, {}, "the PostgreSQL connection info is not valid"};
    return nullptr;
  }
  std::string password;
  for (PQconninfoOption* o = options; o->keyword; ++o)
    if (std::string_view(o->keyword) == "password" && o->val) password = o->val;
  libpq().PQconninfoFree(options);

  // Keywords before "dbname" are defaults the conninfo may override; those
  // after it are forced.
  const char* keywords[] = {"connect_timeout", "dbname", "client_encoding", nullptr};
  const char* values[] = {kDefaultConnectSeconds, conninfo.c_str(), "UTF8", nullptr};
  PGconn* conn = libpq().PQconnectdbParams(keywords, values, 1);
  if (!conn || libpq().PQstatus(conn) != CONNECTION_OK) {
    *error = {ErrorKind::connection_lost, {},
              "cannot connect to PostgreSQL: " +
                  clean_message(conn ? libpq().PQerrorMessage(conn) : "out of memory", password)};
    if (conn) libpq().PQfinish(conn);
    return nullptr;
  }
  // Texts are ordered and matched character by character (collating
  // sequences, LIKE's one-character wildcard), which holds only where the
  // database keeps them as UTF-8; in SQL_ASCII the answers would be wrong.
  const char* encoding = libpq().PQparameterStatus(conn, "server_encoding");
  if (!encoding || std::string_view(encoding) != "UTF8") {
    *error = {ErrorKind::other, {}, "the PostgreSQL database must use the UTF8 encoding"};
    libpq().PQfinish(conn);
    return nullptr;
  }
  libpq().PQsetNoticeReceiver(conn, drop_notice, nullptr);
  std::unique_ptr<Connection> connection(new Connection(conn));
  if (!connection->command(kSessionSettings)) {
    *error = connection->error();
    return nullptr;
  }
  return connection;
}

Connection::~Connection() { libpq().PQfinish(conn_); }

void Connection::refuse(std::string message) { error_ = {ErrorKind::other, {}, std::move(message)}; }

bool Connection::accept(PGresult* result, ExecStatusType ok) {
  if (result && libpq().PQresultStatus(result) == ok) {
    error_ = {};
    return true;
  }
  if (!result || libpq().PQstatus(conn_) == CONNECTION_BAD) {
    error_ = {ErrorKind::connection_lost, {}, clean_message(libpq().PQerrorMessage(conn_), {})};
  } else {
    const char* state = libpq().PQresultErrorField(result, PG_DIAG_SQLSTATE);
    const char* primary = libpq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    error_.sqlstate = state ? state : "";
    error_.kind = error_kind_for_sqlstate(error_.sqlstate);
    error_.message = primary ? primary : clean_message(libpq().PQresultErrorMessage(result), {});
  }
  if (result) libpq().PQclear(result);
  // A failed statement aborts the transaction an implicit cursor opened;
  // the caller's own transaction stays for the caller to roll back.
  if (transaction_ == Transaction::implicit) {
    libpq().PQclear(libpq().PQexec(conn_, "ROLLBACK"));
    end_transaction(Ending::rolled_back);
  }
  return false;
}

bool Connection::command(const std::string& sql) {
  PGresult* result = libpq().PQexec(conn_, sql.c_str());
  if (!accept(result, PGRES_COMMAND_OK)) return false;
  libpq().PQclear(result);
  return true;
}

bool Connection::exec(std::string_view sql) {
  PGresult* result = libpq().PQexec(conn_, std::string(sql).c_str());
  const ExecStatusType status = result ? libpq().PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (!accept(result, status == PGRES_TUPLES_OK ? PGRES_TUPLES_OK : PGRES_COMMAND_OK)) return false;
  libpq().PQclear(result);
  return true;
}

bool Connection::exec_alone(std::string_view sql) {
  if (transaction_ == Transaction::none && implicit_readers_ > 0) {  // runs beside a pending read
    if (!command(kBeginImplicit)) return false;
    transaction_ = Transaction::implicit;
  }
  if (transaction_ != Transaction::explicit_) return exec(sql);
  if (!command(kSavepointStatement)) return false;
  if (exec(sql)) return command(kReleaseStatement);
  undo_statement();
  return false;
}

void Connection::undo_statement() {
  const Error failure = error_;
  libpq().PQclear(libpq().PQexec(conn_, kUndoStatement));
  // The SETs made after the savepoint are undone with it.
  forget_limits();
  error_ = failure;
}

PGresult* Connection::run_alone(std::span<const Command> commands, Opening opening) {
  const bool guarded = transaction_ == Transaction::explicit_;
  const bool begins = transaction_ == Transaction::none &&
                      (opening == Opening::cursor || (opening == Opening::none && implicit_readers_ > 0));
  std::vector<Command> round;
  round.reserve(commands.size() + 2);
  if (guarded) round.push_back({&kSavepointStatement});
  if (begins) round.push_back({&kBeginImplicit});
  round.insert(round.end(), commands.begin(), commands.end());
  if (guarded) round.push_back({&kReleaseStatement});
  const std::size_t keep = (guarded || begins ? 1 : 0) + commands.size() - 1;
  // Counted before the round, so that a failure's rollback of the
  // implicit transaction (in accept) finds it.
  if (begins) transaction_ = Transaction::implicit;
  if (opening == Opening::cursor && transaction_ == Transaction::implicit) ++implicit_readers_;
  PGresult* failure = nullptr;
  PGresult* kept = pipeline(round, keep, &failure);
  if (kept) {
    error_ = {};
    return kept;
  }
  accept(failure, PGRES_COMMAND_OK);
  if (guarded && error_.kind != ErrorKind::connection_lost) undo_statement();
  return nullptr;
}

void Connection::await_quick_answer() {
  const int socket = libpq().PQsocket(conn_);
  if (socket < 0 || !libpq().PQisBusy(conn_)) return;
  // Up to kReplySpin without sleeping, then a sleep that ends when the
  // answer begins; libpq reads the rest itself.
  pollfd p{socket, POLLIN, 0};
  brenvox::poll_spinning_first(&p, 1, brenvox::SpinClock::now() + brenvox::kReplySpin, -1);
}

PGresult* Connection::pipeline(std::span<const Command> commands, std::size_t keep, PGresult** failure) {
  *failure = nullptr;
  if (!libpq().PQenterPipelineMode(conn_)) return nullptr;
  bool sent = true;
  for (const Command& c : commands) {
    if (!sent) break;
    switch (c.kind) {
      case Command::Kind::text:
        sent = libpq().PQsendQueryParams(conn_, c.sql->c_str(), c.count, c.types, c.values, c.lengths, c.formats, 0);
        break;
      case Command::Kind::prepare:
        sent = libpq().PQsendPrepare(conn_, c.name->c_str(), c.sql->c_str(), c.count, c.types);
        break;
      case Command::Kind::prepared:
        sent = libpq().PQsendQueryPrepared(conn_, c.name->c_str(), c.count, c.values, c.lengths, c.formats, 0);
        break;
    }
  }
  sent = sent && libpq().PQpipelineSync(conn_);
  if (sent) await_quick_answer();
  PGresult* kept = nullptr;
  bool answered = sent;
  for (std::size_t i = 0; answered && i < commands.size(); ++i) {
    PGresult* result = libpq().PQgetResult(conn_);
    if (!result) {
      answered = false;
      break;
    }
    while (PGresult* extra = libpq().PQgetResult(conn_)) libpq().PQclear(extra);  // up to the command's end
    const ExecStatusType status = libpq().PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok && commands[i].succeeded) *commands[i].succeeded = true;
    if (ok && i == keep && !*failure) {
      kept = result;
    } else if (!ok && !*failure && status != PGRES_PIPELINE_ABORTED) {
      *failure = result;
    } else {
      libpq().PQclear(result);
    }
  }
  // The sync's own answer ends the round.
  while (answered) {
    PGresult* result = libpq().PQgetResult(conn_);
    if (!result) break;
    const bool synced = libpq().PQresultStatus(result) == PGRES_PIPELINE_SYNC;
    libpq().PQclear(result);
    if (synced) break;
  }
  libpq().PQexitPipelineMode(conn_);
  if (*failure || !answered) {
    if (kept) libpq().PQclear(kept);
    return nullptr;
  }
  return kept;
}

PGresult* Connection::run_prepared(const Command& query) {
  // The types are part of what was prepared: the same text bound with
  // another type of value is another statement.
  std::string key = *query.sql;
  key.push_back('\0');
  if (query.count > 0)
    key.append(reinterpret_cast<const char*>(query.types), sizeof(Oid) * static_cast<std::size_t>(query.count));
  for (bool retried = false;; retried = true) {
    const PreparedName prepared = prepared_name(key);
    bool parsed = false;
    Command parse = query;
    parse.kind = Command::Kind::prepare;
    parse.name = prepared.name;
    parse.succeeded = &parsed;
    Command run = query;
    run.kind = Command::Kind::prepared;
    run.name = prepared.name;
    const Command both[] = {parse, run};
    PGresult* result = run_alone(prepared.fresh ? std::span<const Command>(both) : std::span<const Command>(&run, 1),
                                 Opening::read);
    // A statement the server parsed stays prepared whatever became of the
    // round: prepared statements outlive a rollback.
    if (prepared.fresh && !parsed) prepared_.erase(key);
    if (result || retried || prepared.fresh || error_.sqlstate != kFeatureNotSupported) return result;
    forget_prepared(key);
  }
}

Connection::PreparedName Connection::prepared_name(const std::string& key) {
  if (const auto it = prepared_.find(key); it != prepared_.end()) {
    it->second.last_use = ++prepared_uses_;
    return {&it->second.name, false};
  }
  if (prepared_.size() >= kMaxPrepared) {
    const auto oldest = std::min_element(prepared_.begin(), prepared_.end(), [](const auto& a, const auto& b) {
      return a.second.last_use < b.second.last_use;
    });
    forget_prepared(oldest->first);
  }
  Prepared& made = prepared_[key];
  made.name = "brenvox_statement_" + std::to_string(++prepared_made_);
  made.last_use = ++prepared_uses_;
  return {&made.name, true};
}

void Connection::forget_prepared(const std::string& key) {
  const auto it = prepared_.find(key);
  if (it == prepared_.end()) return;
  // Under the statement savepoint inside the caller's transaction, and the
  // statement's own error stays the one reported.
  const std::string deallocate = "DEALLOCATE " + it->second.name;
  const Command command{&deallocate};
  const Error before = error_;
  if (PGresult* done = run_alone({&command, 1}, Opening::read)) libpq().PQclear(done);
  error_ = before;
  prepared_.erase(it);
}

bool Connection::begin() {
  if (transaction_ == Transaction::explicit_) {
    refuse("a transaction is already open");
    return false;
  }
  if (transaction_ == Transaction::implicit) {  // the cursors' transaction becomes the caller's
    transaction_ = Transaction::explicit_;
    return true;
  }
  if (!command("BEGIN")) return false;
  transaction_ = Transaction::explicit_;
  return true;
}

bool Connection::commit() {
  if (transaction_ != Transaction::explicit_) {
    refuse("no transaction is open");
    return false;
  }
  // After a failed statement the server answers COMMIT with a rollback
  // and no error: that is reported as the failure it is. A failed COMMIT
  // has ended the transaction all the same.
  const bool failed_before = libpq().PQtransactionStatus(conn_) == PQTRANS_INERROR;
  // A failed transaction refuses the SET, and the COMMIT after it would not run.
  bool ok = command(failed_before ? "COMMIT" : kCommitLockWait);
  if (ok && failed_before) {
    refuse("the transaction was rolled back: a statement in it failed");
    ok = false;
  }
  end_transaction(ok ? Ending::committed : Ending::rolled_back);
  return ok;
}

bool Connection::rollback() {
  if (transaction_ != Transaction::explicit_) {
    refuse("no transaction is open");
    return false;
  }
  const bool ok = command("ROLLBACK");
  end_transaction(Ending::rolled_back);
  return ok;
}

void Connection::end_transaction(Ending ending) {
  transaction_ = Transaction::none;
  implicit_readers_ = 0;
  ++transaction_number_;
  // A rollback also undoes the SETs made inside the transaction.
  if (ending == Ending::rolled_back) forget_limits();
}

bool Connection::set_limit(const char* setting, std::uint32_t milliseconds, std::int64_t* current) {
  if (*current == milliseconds) return true;
  if (!command(std::string("SET ") + setting + " = " + std::to_string(milliseconds))) return false;
  *current = milliseconds;
  return true;
}

bool Connection::set_lock_timeout(std::uint32_t milliseconds) {
  return set_limit("lock_timeout", milliseconds, &lock_timeout_);
}

bool Connection::set_session_formats(const brenvox::wire::SessionFormats& formats) {
  if (formats_sent_ == formats) return true;
  if (!command(session_settings_sql(formats))) return false;
  formats_sent_ = formats;
  return true;
}

bool Connection::set_statement_timeout(std::uint32_t milliseconds) {
  return set_limit("statement_timeout", milliseconds, &statement_timeout_);
}

bool Connection::schema_command(std::string_view verb, std::string_view database, std::string_view tail) {
  const std::optional<std::string> schema = quoted_identifier(database);
  if (!schema) {
    refuse("not a valid database name: " + std::string(database));
    return false;
  }
  return command(std::string(verb) + " " + *schema + std::string(tail));
}

bool Connection::create_schema(std::string_view database) { return schema_command("CREATE SCHEMA", database, ""); }

bool Connection::use_schema(std::string_view database) { return schema_command("SET search_path TO", database, ""); }

bool Connection::drop_schema(std::string_view database) {
  return schema_command("DROP SCHEMA", database, " CASCADE");
}

bool Connection::listen(std::string_view channel) { return command("LISTEN " + sql_identifier(channel)); }

int Connection::take_notifications() {
  libpq().PQconsumeInput(conn_);
  return take_delivered_notifications();
}

int Connection::take_delivered_notifications() {
  int arrived = 0;
  while (PGnotify* notice = libpq().PQnotifies(conn_)) {
    ++arrived;
    libpq().PQfreemem(notice);
  }
  return arrived;
}

std::string Connection::next_cursor_name() { return "brenvox_cursor_" + std::to_string(++cursors_made_); }

bool Connection::close_cursor(const std::string& cursor) {
  const std::string close = "CLOSE " + cursor;
  if (transaction_ == Transaction::explicit_) {
    // The caller's rollback to its own savepoint may have closed the
    // cursor already; that failure must not end the transaction.
    const Error before = error_;
    const Command command{&close};
    if (PGresult* closed = run_alone({&command, 1}, Opening::none)) libpq().PQclear(closed);
    error_ = before;
    return true;
  }
  if (--implicit_readers_ > 0) {
    libpq().PQclear(libpq().PQexec(conn_, close.c_str()));
    return true;
  }
  if (!command(close + "; COMMIT")) return false;  // rolled back and ended by accept()
  end_transaction(Ending::committed);
  return true;
}

std::uint64_t Connection::open_reader() {
  if (transaction_ != Transaction::explicit_) ++implicit_readers_;
  return transaction_number_;
}

bool Connection::close_reader(std::uint64_t transaction) {
  if (transaction != transaction_number_ || transaction_ == Transaction::explicit_) return true;
  if (--implicit_readers_ > 0 || transaction_ == Transaction::none) return true;
  if (!command("COMMIT")) return false;  // rolled back and ended by accept()
  end_transaction(Ending::committed);
  return true;
}

}  // namespace dataserver::postgresql
