// PostgreSQL connections and statements behind the backend interface.
#include "dataserver/store/postgresql/backend_connection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "dataserver/store/conversion_warnings.h"
#include "dataserver/store/postgresql/catalog_versions.h"
#include "dataserver/store/postgresql/connection.h"
#include "dataserver/store/postgresql/identifiers.h"
#include "dataserver/store/postgresql/integer_bounds.h"
#include "dataserver/store/postgresql/long_value_ranges.h"
#include "dataserver/store/postgresql/session_settings.h"
#include "dataserver/store/current_formats.h"
#include "dataserver/store/postgresql/statement.h"
#include "dataserver/store/postgresql/unicode_functions.h"
#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/value_functions.h"
#include "engine/wire/type_word.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::postgresql {
namespace {

constexpr const char* kChannelPrefix = "dal$";
// The shortest lock_timeout PostgreSQL keeps, for a lock wait of none.
constexpr std::uint32_t kShortestLockWaitMs = 1;
// The SQLSTATEs of a value out of DAL's range, answered with DAL's codes.
constexpr std::string_view kDivisionByZeroState = "22012";
constexpr std::string_view kNumericOutOfRangeState = "22003";
constexpr std::string_view kDateTimeFieldOverflowState = "22008";
constexpr std::string_view kDuplicateSchemaState = "42P06";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A transaction command as the dataserver writes it for any backend:
// BEGIN, COMMIT, ROLLBACK, and savepoints (which begin a transaction when
// none is open, and commit it when released last).
struct TransactionCommand {
  enum class Verb { none, begin, commit, rollback, savepoint, release, rollback_to } verb = Verb::none;
  std::string quoted_name;  // of a savepoint
};

TransactionCommand transaction_command(std::string_view sql) {
  sql = without_final_semicolons(sql);
  if (sql.find(';') != std::string_view::npos) return {};
  std::vector<std::string> words;
  for (std::size_t i = 0; i < sql.size();) {
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    std::size_t end = i;
    while (end < sql.size() && !std::isspace(static_cast<unsigned char>(sql[end]))) ++end;
    if (end > i) words.push_back(lower(sql.substr(i, end - i)));
    i = end;
  }
  using Verb = TransactionCommand::Verb;
  const auto named = [&](Verb verb, std::size_t at) -> TransactionCommand {
    if (words.size() == at + 2 && words[at] == "savepoint") ++at;
    const auto name = words.size() == at + 1 ? quoted_identifier(words[at]) : std::nullopt;
    return name ? TransactionCommand{verb, *name} : TransactionCommand{};
  };
  if (words.empty()) return {};
  if (words[0] == "begin" && words.size() <= 2) return {Verb::begin, {}};
  if ((words[0] == "commit" || words[0] == "end") && words.size() == 1) return {Verb::commit, {}};
  if (words[0] == "rollback" && words.size() == 1) return {Verb::rollback, {}};
  if (words[0] == "rollback" && words.size() > 2 && words[1] == "to") return named(Verb::rollback_to, 2);
  if (words[0] == "savepoint" && words.size() == 2) return named(Verb::savepoint, 1);
  if (words[0] == "release" && words.size() >= 2) return named(Verb::release, 1);
  return {};
}

store::ErrorKind neutral_kind(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::none: return store::ErrorKind::none;
    case ErrorKind::locked: return store::ErrorKind::locked;
    case ErrorKind::interrupted: return store::ErrorKind::interrupted;
    case ErrorKind::duplicate_key: return store::ErrorKind::duplicate_key;
    case ErrorKind::null_in_not_null: return store::ErrorKind::null_in_not_null;
    case ErrorKind::rule_violation: return store::ErrorKind::trigger_raised;
    default: return store::ErrorKind::other;
  }
}

store::Step neutral_step(Step step) {
  switch (step) {
    case Step::row: return store::Step::row;
    case Step::done: return store::Step::done;
    default: return store::Step::error;
  }
}

LongValueCell long_value_cell(const store::ValueCell& cell) {
  return {cell.table, cell.column, std::string(kRowIdentifierColumn), cell.row};
}

class BackendConnection;

class BackendStatement final : public store::Statement {
 public:
  BackendStatement(BackendConnection& connection, postgresql::Connection& pg, std::string_view sql);

  bool ok() const override { return true; }  // the server prepares at the first step
  store::Connection& connection() const override;
  const std::string& sql() const override { return sql_; }

  BackendStatement& bind_null(int index) override {
    statement_.bind_null(index);
    return *this;
  }
  BackendStatement& bind(int index, std::int64_t number) override {
    statement_.bind_int(index, number);
    return *this;
  }
  BackendStatement& bind_double(int index, double number) override {
    statement_.bind_double(index, number);
    return *this;
  }
  BackendStatement& bind(int index, std::string_view text) override {
    statement_.bind_text(index, text, TextForm::utf8);
    return *this;
  }
  BackendStatement& bind_blob(int index, std::span<const std::uint8_t> bytes) override {
    statement_.bind_blob(index, bytes);
    return *this;
  }

  store::Step step() override;
  void reset() override;

  int column_count() const override { return statement_.column_count(); }
  store::ValueKind kind(int column) const override;
  std::int64_t number(int column) const override { return statement_.integer(column); }
  double real(int column) const override { return statement_.real(column); }
  std::string_view text_view(int column) const override;
  std::span<const std::uint8_t> blob_view(int column) const override;

 private:
  // Runs a statement that changes rows at its first step (whole, failing
  // alone inside a transaction). The ids that the writers' RETURNING gives
  // are kept, not stepped through.
  Step run_change();
  const std::vector<std::uint8_t>& unescaped(int column) const;

  BackendConnection& connection_;
  std::string sql_;
  postgresql::Statement statement_;
  bool returns_row_id_ = false;
  bool started_ = false;
  // bytea values of the current row, unescaped when first read.
  mutable std::vector<std::optional<std::vector<std::uint8_t>>> bytes_;
};

class BackendConnection final : public store::Connection {
 public:
  BackendConnection(std::unique_ptr<postgresql::Connection> pg, std::shared_ptr<CatalogVersion> catalog_version)
      : pg_(std::move(pg)), catalog_version_(std::move(catalog_version)) {}
  ~BackendConnection() override { drop_reused(); }

  store::Backend backend() const override { return store::Backend::postgresql; }

  std::unique_ptr<store::Statement> prepare(std::string_view sql) override {
    return std::make_unique<BackendStatement>(*this, *pg_, sql);
  }
  std::unique_ptr<store::Statement> prepare_kept(std::string_view sql) override { return prepare(sql); }
  bool execute(const std::string& sql, std::string* error) override;

  // PostgreSQL locks rows, not the database: a writer never waits for a
  // lock the transaction could have taken at its start.
  bool begin_write(std::string* error) override { return report(pg_->begin(), error); }
  bool commit(std::string* error) override;
  bool rollback(std::string* error) override;
  bool in_transaction() const override { return pg_->in_transaction(); }

  std::int64_t rows_changed() const override { return pg_->changes(); }
  std::int64_t last_insert_id() const override { return last_insert_id_; }

  // Sent with the next statement that runs, so that a limit set and
  // cleared around a request that runs none costs nothing.
  void set_lock_wait(std::uint32_t ms) override { lock_wait_ms_ = ms; }
  void set_time_limit(std::uint32_t ms) override { time_limit_ms_ = ms; }

  std::string last_error() const override;
  store::ErrorKind last_error_kind() const override { return neutral_kind(pg_->error().kind); }

  // The process's shared version, with the notices of catalog changes
  // that reached this connection from elsewhere added as they arrive.
  std::int64_t data_version() override {
    note_notices(pg_->take_notifications());
    return catalog_version_->load();
  }
  // After a command that may have committed: a commit's own notices come
  // with its answer, and the shared version moves before the client hears
  // of the change.
  void note_commit_notices() { note_notices(pg_->take_delivered_notifications()); }
  // Texts order by their bytes here; a collating sequence cannot order them.
  store::CollationDefined define_collation(const std::string&, store::TextOrder) override {
    return store::CollationDefined::refused;
  }

  std::optional<std::uint64_t> value_size(const store::ValueCell& cell) override;
  bool read_value(const store::ValueCell& cell, std::uint64_t offset, std::span<std::uint8_t> out) override;
  bool write_value(const store::ValueCell& cell, std::uint64_t offset, std::span<const std::uint8_t> bytes) override;
  std::uint64_t longest_value() const override { return static_cast<std::uint64_t>(kLongestValueBytes); }

  // The server writes its log and checks its pages itself.
  bool checkpoint(std::string*) override { return true; }
  std::string table_faults(const std::string&) override { return {}; }

  // For statements: the limits before a statement runs.
  // PostgreSQL reads a lock_timeout of 0 as no limit at all, while a lock
  // wait of 0 must fail at once: a server that retries locked requests in
  // its loop would otherwise hang on the first held row.
  bool apply_limits() {
    const brenvox::wire::SessionFormats* formats = store::current_formats();
    return pg_->set_lock_timeout(std::max(lock_wait_ms_, kShortestLockWaitMs)) &&
           pg_->set_statement_timeout(time_limit_ms_) &&
           pg_->set_session_formats(formats ? *formats : store::default_formats());
  }
  void note_insert_id(std::int64_t id) { last_insert_id_ = id; }

 private:
  bool report(bool ok, std::string* error) const {
    if (!ok && error) *error = last_error();
    return ok;
  }
  bool undo_to_savepoint(const std::string& quoted_name);
  void transaction_ended() { outer_savepoint_.clear(); }
  // Every connection that receives a notice counts it: the version only
  // has to change, not to count changes.
  void note_notices(int arrived) {
    if (arrived > 0) catalog_version_->fetch_add(arrived);
  }

  std::unique_ptr<postgresql::Connection> pg_;
  std::int64_t last_insert_id_ = 0;
  std::uint32_t lock_wait_ms_ = 0;
  std::uint32_t time_limit_ms_ = 0;
  std::shared_ptr<CatalogVersion> catalog_version_;
  // The savepoint that began the transaction; releasing it commits.
  std::string outer_savepoint_;
};

BackendStatement::BackendStatement(BackendConnection& connection, postgresql::Connection& pg, std::string_view sql)
    : connection_(connection), sql_(sql), statement_(pg, sql) {
  // The writers end an INSERT with the row identifier's RETURNING.
  const std::string returning = "RETURNING " + sql_identifier(kRowIdentifierColumn);
  returns_row_id_ = without_final_semicolons(sql_).ends_with(returning);
}

store::Connection& BackendStatement::connection() const { return connection_; }

store::Step BackendStatement::step() {
  bytes_.clear();
  if (started_) return neutral_step(statement_.step());
  started_ = true;
  if (!connection_.apply_limits()) return store::Step::error;
  if (statement_.is_query()) return neutral_step(statement_.step());
  const Step step = run_change();
  if (!connection_.in_transaction()) connection_.note_commit_notices();
  return neutral_step(step);
}

Step BackendStatement::run_change() {
  Step step = statement_.step();
  if (returns_row_id_)
    for (; step == Step::row; step = statement_.step()) connection_.note_insert_id(statement_.integer(0));
  return step;
}

void BackendStatement::reset() {
  statement_.reset();
  statement_.clear_bindings();
  started_ = false;
  bytes_.clear();
}

store::ValueKind BackendStatement::kind(int column) const {
  switch (statement_.storage_class(column)) {
    case StorageClass::null: return store::ValueKind::null;
    case StorageClass::integer: return store::ValueKind::integer;
    case StorageClass::real: return store::ValueKind::real;
    case StorageClass::blob: return store::ValueKind::blob;
    case StorageClass::text: break;
  }
  if (!statement_.is_numeric(column)) return store::ValueKind::text;
  // An exact number (a SUM, an AVG, a DECIMAL) reads as an integer when it
  // is one that fits, else as a real, as a store of integers and reals
  // answers the same query.
  const std::string value(statement_.raw_value(column));
  if (value.find_first_not_of("-0123456789") != std::string::npos) return store::ValueKind::real;
  errno = 0;
  std::strtoll(value.c_str(), nullptr, 10);
  return errno == ERANGE ? store::ValueKind::real : store::ValueKind::integer;
}

const std::vector<std::uint8_t>& BackendStatement::unescaped(int column) const {
  const auto at = static_cast<std::size_t>(column);
  if (bytes_.size() <= at) bytes_.resize(at + 1);
  if (!bytes_[at]) bytes_[at] = statement_.blob(column);
  return *bytes_[at];
}

std::string_view BackendStatement::text_view(int column) const {
  if (!statement_.is_bytea(column)) return statement_.raw_value(column);
  const std::vector<std::uint8_t>& bytes = unescaped(column);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::span<const std::uint8_t> BackendStatement::blob_view(int column) const {
  if (statement_.is_bytea(column)) return unescaped(column);
  const std::string_view raw = statement_.raw_value(column);
  return {reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()};
}

bool BackendConnection::execute(const std::string& sql, std::string* error) {
  using Verb = TransactionCommand::Verb;
  const TransactionCommand command = transaction_command(sql);
  switch (command.verb) {
    case Verb::begin: return report(pg_->begin(), error);
    case Verb::commit: return commit(error);
    case Verb::rollback: return rollback(error);
    case Verb::savepoint:
      if (!in_transaction()) {
        if (!pg_->begin()) return report(false, error);
        outer_savepoint_ = command.quoted_name;
      }
      return report(pg_->exec("SAVEPOINT " + command.quoted_name), error);
    case Verb::release:
      if (!pg_->exec("RELEASE SAVEPOINT " + command.quoted_name)) return report(false, error);
      return command.quoted_name == outer_savepoint_ ? commit(error) : true;
    case Verb::rollback_to: return report(undo_to_savepoint(command.quoted_name), error);
    case Verb::none: break;
  }
  const bool ok = apply_limits() && pg_->exec_alone(sql);
  if (!in_transaction()) note_commit_notices();
  return report(ok, error);
}

bool BackendConnection::undo_to_savepoint(const std::string& quoted_name) {
  const bool ok = pg_->exec("ROLLBACK TO SAVEPOINT " + quoted_name);
  // The SETs made after the savepoint are undone with it.
  pg_->forget_limits();
  return ok;
}

bool BackendConnection::commit(std::string* error) {
  if (!in_transaction()) return true;
  transaction_ended();
  const bool ok = pg_->commit();
  note_commit_notices();
  return report(ok, error);
}

bool BackendConnection::rollback(std::string* error) {
  if (!in_transaction()) return true;
  transaction_ended();
  return report(pg_->rollback(), error);
}

std::string BackendConnection::last_error() const {
  const Error& error = pg_->error();
  // The messages by which every backend reports DAL's value errors.
  if (error.sqlstate == kDivisionByZeroState) return std::string(store::kDivideByZeroMessage);
  if (error.sqlstate == kNumericOutOfRangeState) return std::string(store::kOverflowMessage);
  if (error.sqlstate == kDateTimeFieldOverflowState) return std::string(store::kDateTimeOutOfRangeMessage);
  return error.message;
}

std::optional<std::uint64_t> BackendConnection::value_size(const store::ValueCell& cell) {
  const auto size = long_value_size(*pg_, long_value_cell(cell));
  if (!size) return std::nullopt;
  return static_cast<std::uint64_t>(*size);
}

bool BackendConnection::read_value(const store::ValueCell& cell, std::uint64_t offset, std::span<std::uint8_t> out) {
  if (offset > static_cast<std::uint64_t>(kLongestValueBytes)) return false;
  const auto bytes = read_long_value(*pg_, long_value_cell(cell), static_cast<std::int64_t>(offset),
                                     static_cast<std::int64_t>(out.size()));
  if (!bytes || bytes->size() != out.size()) return false;
  if (!out.empty()) std::memcpy(out.data(), bytes->data(), out.size());
  return true;
}

bool BackendConnection::write_value(const store::ValueCell& cell, std::uint64_t offset,
                                    std::span<const std::uint8_t> bytes) {
  if (offset > static_cast<std::uint64_t>(kLongestValueBytes)) return false;
  return write_long_value(*pg_, long_value_cell(cell), static_cast<std::int64_t>(offset), bytes);
}

std::unique_ptr<Connection> connect(const std::string& conninfo, std::string* error) {
  Error failure;
  auto pg = Connection::open(conninfo, &failure);
  if (!pg && error) *error = failure.message;
  return pg;
}

// DAL's reading of a text as a number, where PostgreSQL's casts refuse
// what DAL reads ('2,5', ' 12 ', '1.000' as an integer) or read what DAL
// refuses. The functions live in the session's own temporary schema, so
// no database needs them made, and fail with the messages every backend
// gives a failed conversion. Blanks are those of DAL's reader: any white
// space before the number, only spaces after it.
std::string conversion_error(brenvox::ErrorCode code) {
  return "RAISE EXCEPTION '" + std::string(store::kConversionMessagePrefix) + store::conversion_code_text(code) + "'";
}

std::string value_functions_sql() {
  using namespace brenvox::err;
  const std::string lead = "^[\\t\\n\\x0b\\f\\r ]*";
  return
      // (text, lowest, highest, the code below the lowest)
      "CREATE FUNCTION pg_temp.dal_text_integer(t text, lo bigint, hi bigint, below integer) RETURNS bigint "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE m text[]; v numeric; BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "m := regexp_match(t, E'" + lead + "([+-]?[0-9]+)(?:[.,][0-9]*)? *$'); "
      "IF m IS NULL THEN " + conversion_error(kInvalidIntegerLiteral) + "; END IF; "
      "v := m[1]::numeric; "
      "IF v > hi THEN " + conversion_error(kSizeOverflowInConversion) + "; END IF; "
      "IF v < lo THEN RAISE EXCEPTION '" + std::string(store::kConversionMessagePrefix) + "%', below; END IF; "
      "RETURN v; END$f$;"
      // (text, widest magnitude of the FLOAT's width)
      "CREATE FUNCTION pg_temp.dal_text_float(t text, widest numeric) RETURNS double precision "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE m text[]; p text; v numeric; BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "m := regexp_match(t, E'" + lead + "([+-]?)([0-9]*(?:[.,][0-9]*)?(?:[eE][+-]?[0-9]*)?) *$'); "
      // Nothing but blanks, or a sign with nothing after it, is no number.
      "IF m IS NULL OR t ~ E'" + lead + "[+-]?$' THEN " + conversion_error(kInvalidFloatLiteral) + "; END IF; "
      // The longest number at the start is read; none reads as 0.
      "p := substring(replace(m[2], ',', '.') from '^(?:[0-9]+[.]?[0-9]*|[.][0-9]+)(?:[eE][+-]?[0-9]+)?'); "
      "IF p IS NULL THEN RETURN 0; END IF; "
      "v := p::numeric; "
      "IF v > widest OR (v <> 0 AND v < 2.4703282292062328e-324) THEN " + conversion_error(kSizeOverflowInConversion) +
      "; END IF; "
      "IF m[1] = '-' THEN RETURN -(v::double precision); END IF; "
      "RETURN v::double precision; END$f$;"
      // The session's number format reads a DECIMAL or MONEY as the client's
      // reader does: (text, 1-based start, integer digits the type holds,
      // scale, thousands separator or '', point); the value truncated to the
      // scale and the position after the number.
      "CREATE FUNCTION pg_temp.dal_decimal_digits(t text, i integer, units integer, scale integer, thousands text, "
      "point text, OUT v numeric, OUT next integer) "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE n integer := length(t); c text; neg boolean := false; "
      "ip text := ''; fp text := ''; run integer := 0; grouped boolean := false; BEGIN "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; "
      "IF i <= n AND substr(t, i, 1) IN ('+', '-') THEN neg := substr(t, i, 1) = '-'; i := i + 1; "
      "WHILE i <= n AND substr(t, i, 1) = ' ' LOOP i := i + 1; END LOOP; END IF; "
      "IF i > n OR substr(t, i, 1) !~ '[0-9]' THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "LOOP EXIT WHEN i > n; c := substr(t, i, 1); "
      "IF c ~ '[0-9]' THEN ip := ip || c; run := run + 1; i := i + 1; "
      "ELSIF thousands <> '' AND c = thousands AND thousands <> point THEN "
      "IF (grouped AND run <> 3) OR (NOT grouped AND (run < 1 OR run > 3)) THEN " +
      conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "grouped := true; run := 0; i := i + 1; "
      "ELSE EXIT; END IF; END LOOP; "
      "IF grouped AND run <> 3 THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "IF i <= n AND substr(t, i, 1) = point THEN i := i + 1; "
      "WHILE i <= n AND substr(t, i, 1) ~ '[0-9]' LOOP fp := fp || substr(t, i, 1); i := i + 1; END LOOP; END IF; "
      "ip := ltrim(ip, '0'); "
      "IF length(ip) > greatest(units, 0) THEN " + conversion_error(kSizeOverflowInConversion) + "; END IF; "
      // Fraction digits past the scale are dropped with the client's warning.
      "IF length(fp) > scale THEN RAISE WARNING '" + std::string(store::kConversionWarningPrefix) +
      std::to_string(kScaleTooLarge) + "'; END IF; "
      "fp := substr(fp, 1, scale); "
      "v := trunc((CASE WHEN ip = '' THEN '0' ELSE ip END || '.' || fp || '0')::numeric, scale); "
      "IF neg THEN v := -v; END IF; next := i; END$f$;"
      // (text, integer digits, scale, thousands, point): the whole text a
      // number, blanks after it.
      "CREATE FUNCTION pg_temp.dal_text_decimal(t text, units integer, scale integer, thousands text, point text) "
      "RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE r record; n integer := length(t); i integer; BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "r := pg_temp.dal_decimal_digits(t, 1, units, scale, thousands, point); i := r.next; "
      "WHILE i <= n AND substr(t, i, 1) = ' ' LOOP i := i + 1; END LOOP; "
      "IF i <= n THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "RETURN r.v; END$f$;"
      // (text, integer digits, scale, thousands, point, currency, currency
      // first): the money format's currency before or after the number, a
      // minus sign or parentheses.
      "CREATE FUNCTION pg_temp.dal_text_money(t text, units integer, scale integer, thousands text, point text, "
      "currency text, first boolean) RETURNS numeric "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE r record; n integer := length(t); i integer := 1; "
      "cur text := split_part(ltrim(currency, ' '), ' ', 1); closing boolean := false; neg boolean := false; "
      "v numeric; BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; "
      "IF i <= n AND substr(t, i, 1) = '(' THEN closing := true; neg := true; i := i + 1; END IF; "
      "IF first AND cur <> '' AND i <= n AND substr(t, i, 1) = substr(cur, 1, 1) THEN "
      "IF substr(t, i, length(cur)) <> cur THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "i := i + length(cur); END IF; "
      "IF first THEN WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; END IF; "
      "IF i <= n AND substr(t, i, 1) IN ('+', '-', '(') THEN "
      "IF substr(t, i, 1) <> '+' THEN "
      "IF neg THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "neg := true; closing := substr(t, i, 1) = '('; END IF; i := i + 1; "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; END IF; "
      "r := pg_temp.dal_decimal_digits(substr(t, i), 1, units, scale, thousands, point); "
      "v := r.v; i := i + r.next - 1; "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; "
      "IF i <= n AND substr(t, i, 1) = ')' THEN "
      "IF NOT closing THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "closing := false; i := i + 1; "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; END IF; "
      "IF NOT first THEN "
      "IF cur <> '' AND i <= n AND substr(t, i, 1) = substr(cur, 1, 1) THEN "
      "IF substr(t, i, length(cur)) <> cur THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "i := i + length(cur); END IF; "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; END IF; "
      "IF closing THEN IF i > n OR substr(t, i, 1) <> ')' THEN " + conversion_error(kInvalidDecimalLiteral) +
      "; END IF; i := i + 1; "
      "WHILE i <= n AND substr(t, i, 1) ~ E'[\\t\\n\\x0b\\f\\r ]' LOOP i := i + 1; END LOOP; END IF; "
      "IF i <= n THEN " + conversion_error(kInvalidDecimalLiteral) + "; END IF; "
      "IF neg THEN v := -v; END IF; RETURN v; END$f$;"
      // (text, width, left, fill): a number's text justified in a CHAR of
      // the width as the session's justification and fill say; the store
      // keeps no trailing blanks.
      "CREATE FUNCTION pg_temp.dal_justified(t text, width integer, lft boolean, fill text) RETURNS text "
      "LANGUAGE plpgsql IMMUTABLE AS $f$BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "IF length(t) > width THEN " + conversion_error(kSizeOverflowInConversion) + "; END IF; "
      "IF lft THEN IF fill = ' ' THEN RETURN t; END IF; RETURN t || repeat(fill, width - length(t)); END IF; "
      "RETURN repeat(fill, width - length(t)) || t; END$f$;"
      // (timestamp, zone, lowest, highest): the seconds of the client's
      // local time since the epoch, hundredths dropped, as a 32-bit count
      // (its low bits), which the integer's range must hold.
      "CREATE FUNCTION pg_temp.dal_timestamp_clock(ts timestamp, zone text, lo bigint, hi bigint) "
      "RETURNS bigint LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE v numeric; BEGIN "
      "IF ts IS NULL THEN RETURN NULL; END IF; "
      "IF extract(year FROM ts) < 1900 THEN " + conversion_error(kDateTimeOutOfRange) + "; END IF; "
      "v := extract(epoch FROM (date_trunc('second', ts) AT TIME ZONE zone)); "
      "v := mod(mod(v, 4294967296) + 4294967296, 4294967296); "
      "IF v >= 2147483648 THEN v := v - 4294967296; END IF; "
      "IF v < lo OR v > hi THEN " + conversion_error(kSizeOverflowInConversion) + "; END IF; "
      "RETURN v; END$f$;"
      "CREATE FUNCTION pg_temp.dal_text_boolean(t text) RETURNS smallint "
      "LANGUAGE plpgsql IMMUTABLE AS $f$DECLARE m text[]; BEGIN "
      "IF t IS NULL THEN RETURN NULL; END IF; "
      "m := regexp_match(t, E'" + lead + "[$]?([A-Za-z0-9]{1,10}) *$'); "
      "IF m IS NULL THEN " + conversion_error(kInvalidBooleanLiteral) + "; END IF; "
      "CASE upper(m[1]) WHEN '1', 'TRUE', 'T', 'YES', 'Y', 'JA' THEN RETURN 1; "
      "WHEN '0', 'FALSE', 'F', 'NO', 'N', 'NEIN' THEN RETURN 0; "
      "WHEN 'NULL', 'MAYBE' THEN RETURN 2; WHEN 'UNKNOWABLE', 'NA' THEN RETURN 3; "
      "ELSE " + conversion_error(kInvalidBooleanLiteral) + "; END CASE; END$f$;";
}

}  // namespace

std::unique_ptr<store::Connection> open_database(const std::string& conninfo, const std::string& database,
                                                 std::string* error) {
  const auto schema = quoted_identifier(database);
  if (!schema) {
    if (error) *error = "not a valid database name: " + database;
    return nullptr;
  }
  auto pg = connect(conninfo, error);
  if (!pg) return nullptr;
  {
    Statement exists(*pg, "SELECT 1 FROM pg_namespace WHERE nspname = ?", Reading::whole);
    exists.bind_text(1, lower(database), TextForm::utf8);
    const Step found = exists.step();
    if (found != Step::row) {
      if (error) *error = found == Step::error ? pg->error().message : "no database " + database;
      return nullptr;
    }
  }
  if (!pg->use_schema(database) || !pg->listen(catalog_channel(database)) ||
      !pg->exec(value_functions_sql() + unicode_functions_sql()) || !make_session_functions(*pg)) {
    if (error) *error = pg->error().message;
    return nullptr;
  }
  return std::make_unique<BackendConnection>(std::move(pg), shared_catalog_version(conninfo, lower(database)));
}

std::unique_ptr<store::Connection> create_server_catalog(const std::string& conninfo, std::string* error) {
  auto pg = connect(conninfo, error);
  if (!pg) return nullptr;
  const std::string schema = sql_identifier(kServerCatalogSchema);
  if (!pg->begin() || !pg->exec("CREATE SCHEMA " + schema) || !pg->exec("SET search_path TO " + schema)) {
    if (error)
      *error = pg->error().sqlstate == kDuplicateSchemaState
                   ? "the PostgreSQL database holds a server catalog already"
                   : pg->error().message;
    return nullptr;
  }
  return std::make_unique<BackendConnection>(std::move(pg), shared_catalog_version(conninfo, kServerCatalogSchema));
}

std::unique_ptr<store::Connection> open_server_catalog(const std::string& conninfo, std::string* error) {
  auto pg = connect(conninfo, error);
  if (!pg) return nullptr;
  if (!pg->exec("SET search_path TO " + sql_identifier(kServerCatalogSchema))) {
    if (error) *error = pg->error().message;
    return nullptr;
  }
  return std::make_unique<BackendConnection>(std::move(pg), shared_catalog_version(conninfo, kServerCatalogSchema));
}

std::string catalog_channel(std::string_view database) { return kChannelPrefix + lower(database); }

std::string catalog_notice_function_sql() {
  return std::string("CREATE FUNCTION \"dal$catalog_changed\"() RETURNS trigger LANGUAGE plpgsql AS "
                     "$$BEGIN PERFORM pg_notify('") +
         kChannelPrefix + "' || TG_TABLE_SCHEMA, ''); RETURN NULL; END$$";
}

std::optional<std::string> session_conversion_sql(const std::string& sql, std::uint32_t from, std::uint32_t to,
                                                  const brenvox::wire::SessionFormats& f, const std::string& float_text) {
  const unsigned source = brenvox::type_storage(from), target = brenvox::type_storage(to);
  // A format character as a literal, in the store's UTF-8 as the texts it
  // is compared with; a control character is none a format holds.
  const auto character = [](char c) -> std::optional<std::string> {
    if (c == 0) return std::string("''");
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    return sql_string(brenvox::cp1252_to_utf8(std::string(1, c)));
  };
  if (target == brenvox::SC_DECIMAL || target == brenvox::SC_MONEY) {
    const bool money = target == brenvox::SC_MONEY;
    const brenvox::wire::NumberFormatFields& n = money ? f.money_number : f.number;
    const auto thousands = character(n.thousands), point = character(n.point);
    if (!thousands || !point) return std::nullopt;
    const unsigned scale = brenvox::type_scale(to) == brenvox::kScaleUndeclared ? 0 : brenvox::type_scale(to);
    const int units = static_cast<int>(2 * brenvox::type_length(to)) - 1 - static_cast<int>(scale);
    std::string args = sql + ", " + std::to_string(units) + ", " + std::to_string(scale) + ", " + *thousands + ", " + *point;
    if (!money) return "pg_temp.dal_text_decimal(" + args + ")";
    const std::string currency(f.currency);
    for (char c : currency)
      if (!character(c)) return std::nullopt;
    return "pg_temp.dal_text_money(" + args + ", " + sql_string(brenvox::cp1252_to_utf8(currency)) + ", " +
           ((f.money_flags & 1) ? "true" : "false") + ")";
  }
  if (target == brenvox::SC_CHAR && source == brenvox::SC_FLOAT) {
    const auto fill = character(static_cast<char>(f.fill_char));
    if (!fill || f.fill_char == 0) return std::nullopt;
    return "pg_temp.dal_justified(" + float_text + ", " + std::to_string(brenvox::type_length(to)) + ", " +
           (f.justify_numbers_left ? "true" : "false") + ", " + *fill + ")";
  }
  if (source == brenvox::SC_TIMESTAMP && (target == brenvox::SC_SIGNED || target == brenvox::SC_UNSIGNED)) {
    const unsigned width = brenvox::type_length(to);
    if (f.zone.empty() || (width != 1 && width != 2 && width != 4)) return std::nullopt;
    const bool is_signed = target == brenvox::SC_SIGNED;
    const auto [lo, hi] = integer_bounds(width, is_signed);
    return "pg_temp.dal_timestamp_clock(" + sql + ", " + sql_string(f.zone) + ", " + std::to_string(lo) + ", " +
           std::to_string(hi) + ")";
  }
  return std::nullopt;
}

std::string text_number_sql(const std::string& sql, std::uint16_t type) {
  const unsigned width = brenvox::type_length(type);
  switch (brenvox::type_storage(type)) {
    case brenvox::SC_SIGNED:
    case brenvox::SC_UNSIGNED: {
      // The reader's own widths; any other is no integer it reads.
      if (width != 1 && width != 2 && width != 4) return {};
      const bool is_signed = brenvox::type_storage(type) == brenvox::SC_SIGNED;
      const auto [lo, hi] = integer_bounds(width, is_signed);
      const brenvox::ErrorCode below =
          is_signed ? brenvox::err::kSizeUnderflowInConversion : brenvox::err::kSizeOverflowInConversion;
      return "pg_temp.dal_text_integer(" + sql + ", " + std::to_string(lo) + ", " + std::to_string(hi) + ", " +
             std::to_string(below) + ")";
    }
    case brenvox::SC_BOOLEAN:
      return "pg_temp.dal_text_boolean(" + sql + ")";
    case brenvox::SC_FLOAT:
      if (width == 4) return "pg_temp.dal_text_float(" + sql + ", 3.4028234663852886e38)";
      if (width == 8) return "pg_temp.dal_text_float(" + sql + ", 1.7976931348623157e308)";
      return {};
    default:
      return {};
  }
}

std::string catalog_notice_trigger_sql(std::string_view quoted_table) {
  return "CREATE TRIGGER \"dal$catalog_changed\" AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " +
         std::string(quoted_table) + " FOR EACH STATEMENT EXECUTE FUNCTION \"dal$catalog_changed\"()";
}

}  // namespace dataserver::postgresql
