// Binding, running and reading a statement; queries through cursors.
#include "dataserver/store/postgresql/statement.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dataserver/store/postgresql/placeholders.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::postgresql {

namespace {

// The object ids of the built-in types we bind and read; they are fixed
// by the server's catalog and the same in every cluster.
namespace type_oid {
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kChar = 18;
constexpr Oid kName = 19;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kBpchar = 1042;
constexpr Oid kVarchar = 1043;
constexpr Oid kDate = 1082;
constexpr Oid kTime = 1083;
constexpr Oid kTimestamp = 1114;
constexpr Oid kNumeric = 1700;
}  // namespace type_oid

// character and utf8 are the same type to the server; they differ only in whether bind_text
// converts the bytes first.
Oid text_form_type(TextForm form) {
  switch (form) {
    case TextForm::character:
    case TextForm::utf8: return type_oid::kText;
    case TextForm::numeric: return type_oid::kNumeric;
    case TextForm::date: return type_oid::kDate;
    case TextForm::time: return type_oid::kTime;
    case TextForm::timestamp: return type_oid::kTimestamp;
  }
  return type_oid::kText;
}

// Decides in text() which values are converted to cp1252; other types keep the server's text.
bool is_character_type(Oid type) {
  return type == type_oid::kText || type == type_oid::kVarchar || type == type_oid::kBpchar ||
         type == type_oid::kName || type == type_oid::kChar;
}

// True when the statement's first keyword (after blanks, comments and
// opening parentheses) begins a query that a cursor can read.
bool begins_query(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (std::isspace(static_cast<unsigned char>(c)) || c == '(') {
      ++i;
    } else if (sql.substr(i, 2) == "--") {
      // Stops on the newline itself, which the next turn skips as a blank.
      i = sql.find('\n', i);
      if (i == std::string_view::npos) return false;
    } else if (sql.substr(i, 2) == "/*") {
      i = sql.find("*/", i + 2);
      if (i == std::string_view::npos) return false;
      i += 2;
    } else {
      break;
    }
  }
  std::size_t end = i;
  while (end < sql.size() && std::isalpha(static_cast<unsigned char>(sql[end]))) ++end;
  std::string word(sql.substr(i, end - i));
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Anything else, an INSERT with RETURNING included, runs directly in start() without a probe or
  // a cursor.
  return word == "select" || word == "with" || word == "values" || word == "table";
}

}  // namespace

// read_whole puts the query in parentheses, where a final semicolon would be a syntax error:
// "SELECT 1; " becomes "SELECT 1".
std::string_view without_final_semicolons(std::string_view sql) {
  while (!sql.empty() && (std::isspace(static_cast<unsigned char>(sql.back())) || sql.back() == ';'))
    sql.remove_suffix(1);
  return sql;
}

// There is one slot for each number up to the highest, not one for each placeholder: "a = ? AND b
// = ?3" becomes $1 and $3 and makes three slots.
Statement::Statement(Connection& connection, std::string_view sql, Reading reading)
    : connection_(connection), reading_(reading) {
  NumberedSql numbered = number_placeholders(sql);
  sql_ = std::move(numbered.text);
  parameters_.resize(static_cast<std::size_t>(numbered.parameters));
  query_ = begins_query(sql_);
}

Statement::~Statement() { reset(); }

// Indexes count from 1. A bad one is only noted here, so that binds can be chained; start() then
// fails with the last fault noted.
Statement::Parameter* Statement::parameter(int index) {
  if (index < 1 || index > parameter_count()) {
    bind_fault_ = "no parameter " + std::to_string(index);
    return nullptr;
  }
  return &parameters_[static_cast<std::size_t>(index - 1)];
}

Statement& Statement::bind_null(int index) {
  if (Parameter* p = parameter(index)) *p = {};
  return *this;
}

// Declared int8 however small the number, so SQL that needs a 4-byte argument casts it, as the
// "?::integer" of the long-value ranges does.
Statement& Statement::bind_int(int index, std::int64_t number) {
  if (Parameter* p = parameter(index)) *p = {false, std::to_string(number), type_oid::kInt8, false};
  return *this;
}

Statement& Statement::bind_double(int index, double number) {
  Parameter* p = parameter(index);
  if (!p) return *this;
  std::string text;
  if (std::isnan(number)) {
    text = "NaN";
  } else if (std::isinf(number)) {
    text = number < 0 ? "-Infinity" : "Infinity";
  } else {
    char buffer[32];
    // 17 significant digits bring back the same double: 0.1 travels as 0.10000000000000001. The
    // longest such text has 24 characters and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", number);
    text = buffer;
  }
  *p = {false, std::move(text), type_oid::kFloat8, false};
  return *this;
}

Statement& Statement::bind_text(int index, std::string_view text, TextForm form) {
  Parameter* p = parameter(index);
  if (!p) return *this;
  // Text parameters travel as C strings, and the database keeps no zero
  // byte in a text: refused rather than cut short.
  if (text.find('\0') != std::string_view::npos) {
    bind_fault_ = "parameter " + std::to_string(index) + " holds a zero byte";
    return *this;
  }
  std::string value = form == TextForm::character ? brenvox::cp1252_to_utf8(text) : std::string(text);
  *p = {false, std::move(value), text_form_type(form), false};
  return *this;
}

// Sent in binary format with its length, so zero bytes pass and nothing needs escaping.
Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
  if (Parameter* p = parameter(index))
    *p = {false, std::string(bytes.begin(), bytes.end()), type_oid::kBytea, true};
  return *this;
}

// A later good bind does not drop a noted fault; clearing does, and sets each parameter back to
// NULL.
void Statement::clear_bindings() {
  for (Parameter& p : parameters_) p = {};
  bind_fault_.clear();
}

Step Statement::fail(std::string message) {
  connection_.refuse(std::move(message));
  return Step::error;
}

// The first call runs the statement, later ones move through the page held. With pages of 100, 250
// rows come as 100, 100 and 50, and the short page ends the query; 200 rows need a third fetch,
// which finds nothing and finishes. After the end it keeps answering done until reset().
Step Statement::step() {
  if (state_ == State::finished) return Step::done;
  if (state_ == State::idle) return start();
  if (++row_ < libpq().PQntuples(result_)) return Step::row;
  // A page shorter than asked for was the last one.
  if (!cursor_.empty() && libpq().PQntuples(result_) == page_rows_) return fetch_page();
  return finish();
}

Step Statement::start() {
  if (!bind_fault_.empty()) return fail(bind_fault_);
  // Parallel arrays with one entry a parameter. The pointers lead into parameters_, which must not
  // change until the command has run; a null pointer sends NULL.
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  std::vector<Oid> types;
  for (const Parameter& p : parameters_) {
    values.push_back(p.null ? nullptr : p.value.data());
    lengths.push_back(static_cast<int>(p.value.size()));
    formats.push_back(p.binary ? 1 : 0);
    types.push_back(p.type);
  }
  const Connection::Command bound{&sql_, parameter_count(), types.data(), values.data(), lengths.data(),
                                  formats.data()};
  if (query_) {
    // An earlier run of this statement filled a page, so the probe would probably be wasted again.
    if (reading_ == Reading::paged && paged_before_) return open_cursor(bound);
    bool full_page = false;
    PGresult* rows = read_whole(bound, &full_page);
    // read_whole returns null both for a full page and for a failure, so this test must come
    // before the one for an error.
    if (full_page) return open_cursor(bound);
    if (!rows) return Step::error;
    // The rows are all in memory, but the reader stays open until finish() or reset() closes it.
    // An empty result opens none.
    if (libpq().PQntuples(rows) > 0) {
      reader_transaction_ = connection_.open_reader();
      whole_pending_ = true;
    }
    return take_page(rows);
  }
  PGresult* result = connection_.run_alone({&bound, 1}, Connection::Opening::none);
  if (!result) return Step::error;
  // The count is text inside the result, so it is read before PQclear; it is empty for commands
  // that count no rows, which gives 0.
  const char* changed = libpq().PQcmdTuples(result);
  connection_.changes_ = *changed ? std::strtoll(changed, nullptr, 10) : 0;
  if (libpq().PQresultStatus(result) == PGRES_TUPLES_OK) return take_page(result);  // RETURNING
  libpq().PQclear(result);
  state_ = State::finished;
  return Step::done;
}

// Tries the query with a LIMIT of one page, which spares small results a cursor. Reading::whole
// skips the probe and takes all rows at once.
PGresult* Statement::read_whole(const Connection::Command& bound, bool* full_page) {
  if (reading_ == Reading::whole) return connection_.run_prepared(bound);
  if (probe_sql_.empty() || probe_rows_ != page_rows_) {
    // A subquery keeps the order its ORDER BY gives.
    probe_sql_ = "SELECT * FROM (" + std::string(without_final_semicolons(sql_)) + ") AS first_page LIMIT " +
                 std::to_string(page_rows_);
    probe_rows_ = page_rows_;
  }
  Connection::Command probe = bound;
  probe.sql = &probe_sql_;
  PGresult* rows = connection_.run_prepared(probe);
  // A full page cannot be told from a cut one, so it is dropped and the query runs again through a
  // cursor. With pages of 100, 99 rows are the whole answer and 100 may not be.
  if (rows && libpq().PQntuples(rows) >= page_rows_) {
    libpq().PQclear(rows);
    paged_before_ = *full_page = true;
    return nullptr;
  }
  return rows;
}

Step Statement::open_cursor(const Connection::Command& bound) {
  // The cursor is declared and its first page fetched in one round trip.
  const std::string cursor = connection_.next_cursor_name();
  const std::string declare = "DECLARE " + cursor + " NO SCROLL CURSOR FOR " + sql_;
  const std::string fetch = fetch_sql(cursor);
  // The parameters go with the DECLARE; the FETCH has none.
  Connection::Command declared = bound;
  declared.sql = &declare;
  const Connection::Command round[] = {declared, {&fetch}};
  PGresult* page = connection_.run_alone(round, Connection::Opening::cursor);
  if (!page) return Step::error;
  // Set only after success, so a failed DECLARE leaves no cursor to close. The transaction number
  // is kept because a cursor without HOLD ends with its transaction.
  cursor_ = cursor;
  cursor_transaction_ = connection_.transaction_number();
  return take_page(page);
}

std::string Statement::fetch_sql(const std::string& cursor) const {
  return "FETCH FORWARD " + std::to_string(page_rows_) + " FROM " + cursor;
}

// Takes over the page and frees the one before. The first row is current at once, so step() moves
// on only from the second; an empty page finishes the statement.
Step Statement::take_page(PGresult* page) {
  if (result_) libpq().PQclear(result_);
  result_ = page;
  state_ = State::rows;
  row_ = 0;
  if (libpq().PQntuples(result_) > 0) return Step::row;
  return finish();
}

Step Statement::fetch_page() {
  // Checked before sending, since a FETCH from a vanished cursor would be an error that aborts
  // whatever transaction is now open.
  if (cursor_transaction_ != connection_.transaction_number()) {
    cursor_.clear();  // its transaction ended, and the cursor with it
    reset();
    return fail("the query's cursor ended with its transaction");
  }
  if (result_) libpq().PQclear(result_);
  // Cleared before the command runs, so that reset() after a failure does not free the page twice.
  result_ = nullptr;
  const std::string fetch = fetch_sql(cursor_);
  const Connection::Command command{&fetch};
  PGresult* page = connection_.run_alone({&command, 1}, Connection::Opening::none);
  if (!page) {
    cursor_.clear();  // failed with its fetch, and never to be closed
    reset();
    return Step::error;
  }
  return take_page(page);
}

bool Statement::close_reader() {
  if (!whole_pending_) return true;
  // Cleared before the call, so the reset() that follows in finish() does not close the reader
  // again.
  whole_pending_ = false;
  return connection_.close_reader(reader_transaction_);
}

bool Statement::close_cursor() {
  if (cursor_.empty()) return true;
  bool committed = true;
  // A cursor whose transaction has ended is already gone, so only its name is forgotten. False
  // means that closing it failed.
  if (cursor_transaction_ == connection_.transaction_number()) committed = connection_.close_cursor(cursor_);
  cursor_.clear();
  return committed;
}

Step Statement::finish() {
  // The last cursor of an implicit transaction commits it, and what ran
  // beside the cursor is lost when that fails.
  const bool closed = close_cursor();
  // close_reader() stands first so that it runs even when closing the cursor failed; the other way
  // round, && would skip it.
  const bool committed = close_reader() && closed;
  // reset() sets the state to idle, so finished must be set after it. On a failed commit the state
  // stays idle.
  reset();
  if (!committed) return Step::error;
  state_ = State::finished;
  return Step::done;
}

// The bindings stay, so the next step() runs the statement again with the same values. Failures to
// close are not reported from here; finish() closes first to learn of them.
void Statement::reset() {
  close_cursor();
  close_reader();
  if (result_) libpq().PQclear(result_);
  result_ = nullptr;
  row_ = -1;
  state_ = State::idle;
}

int Statement::column_count() const { return result_ ? libpq().PQnfields(result_) : 0; }

Oid Statement::column_type(int column) const { return result_ ? libpq().PQftype(result_, column) : 0; }

// Null for an SQL NULL, but also before the first row, after the end and for a column out of
// range. The pointer belongs to the page and dies with the next fetch or reset().
const char* Statement::value(int column) const {
  if (!result_ || row_ < 0 || row_ >= libpq().PQntuples(result_) || column < 0 ||
      column >= libpq().PQnfields(result_))
    return nullptr;
  if (libpq().PQgetisnull(result_, row_, column)) return nullptr;
  return libpq().PQgetvalue(result_, row_, column);
}

bool Statement::is_null(int column) const { return value(column) == nullptr; }

// Empty for NULL and for an empty value alike; is_null() tells them apart.
std::string_view Statement::raw_value(int column) const {
  const char* v = value(column);
  if (!v) return {};
  return std::string_view(v, static_cast<std::size_t>(libpq().PQgetlength(result_, row_, column)));
}

bool Statement::is_bytea(int column) const { return column_type(column) == type_oid::kBytea; }

bool Statement::is_numeric(int column) const { return column_type(column) == type_oid::kNumeric; }

// Judged for the current value, so a NULL in an integer column is null. A numeric counts as text,
// which keeps all its digits; is_numeric() picks it out.
StorageClass Statement::storage_class(int column) const {
  if (!value(column)) return StorageClass::null;
  switch (column_type(column)) {
    case type_oid::kBool:
    case type_oid::kInt2:
    case type_oid::kInt4:
    case type_oid::kInt8:
    case type_oid::kOid: return StorageClass::integer;
    case type_oid::kFloat4:
    case type_oid::kFloat8: return StorageClass::real;
    case type_oid::kBytea: return StorageClass::blob;
    default: return StorageClass::text;
  }
}

std::int64_t Statement::integer(int column) const {
  const char* v = value(column);
  if (!v) return 0;
  if (column_type(column) == type_oid::kBool) return *v == 't' ? 1 : 0;
  // A float may be written with an exponent: strtoll would read "1e+15" as 1. The cast drops the
  // fraction, so 2.9 gives 2.
  if (storage_class(column) == StorageClass::real) return static_cast<std::int64_t>(std::strtod(v, nullptr));
  return std::strtoll(v, nullptr, 10);
}

double Statement::real(int column) const {
  const char* v = value(column);
  return v ? std::strtod(v, nullptr) : 0.0;
}

std::string Statement::text(int column) const {
  const char* v = value(column);
  if (!v) return {};
  const Oid type = column_type(column);
  // The server sends bytea in an escaped text form, so it is decoded first and the raw bytes
  // returned.
  if (type == type_oid::kBytea) {
    const std::vector<std::uint8_t> bytes = blob(column);
    return std::string(bytes.begin(), bytes.end());
  }
  const std::string_view raw(v, static_cast<std::size_t>(libpq().PQgetlength(result_, row_, column)));
  return is_character_type(type) ? brenvox::terminal_input_to_cp1252(raw) : std::string(raw);
}

std::vector<std::uint8_t> Statement::blob(int column) const {
  const char* v = value(column);
  if (!v) return {};
  if (column_type(column) != type_oid::kBytea) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(v);
    return {bytes, bytes + libpq().PQgetlength(result_, row_, column)};
  }
  std::size_t length = 0;
  // Turns "\x4142" into the bytes 0x41 and 0x42. libpq allocates the buffer, so PQfreemem must
  // free it, after the copy; null means that it ran out of memory.
  unsigned char* bytes = libpq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &length);
  if (!bytes) return {};
  std::vector<std::uint8_t> out(bytes, bytes + length);
  libpq().PQfreemem(bytes);
  return out;
}

}  // namespace dataserver::postgresql
