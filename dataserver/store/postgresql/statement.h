// A parametrised statement on a PostgreSQL connection, stepped row by row
// as the dataserver steps its SQLite statements. Every value is bound
// ("?" placeholders, 1-based), never spliced into the SQL text. A query
// (SELECT, WITH, VALUES, TABLE) is read through a server-side cursor a page
// of rows at a time, so a long result never sits whole in memory; other
// statements run at the first step.
//
// Values at the edge: texts are the system's Windows-1252 and UTF-8 in the
// database; DECIMAL and MONEY are NUMERIC exchanged as exact decimal text;
// dates and times are native types exchanged as ISO text; binaries are
// bytea, bound as raw bytes. Columns are read 0-based, as text unless a
// number or bytes are asked for.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dataserver/store/postgresql/connection.h"

namespace dataserver::postgresql {

enum class Step { row, done, error };

// How a column's value of the current row is kept.
enum class StorageClass { null, integer, real, text, blob };

// What a bound text stands for: the system's characters, text already in
// the database's UTF-8, or the exact decimal, ISO date, time or timestamp
// text of a native column type.
enum class TextForm { character, utf8, numeric, date, time, timestamp };

// Whether a query's rows come through a cursor in pages, or at once for a
// statement known to answer a few rows (a lookup by key). A paged query
// first asks for no more than a page through a prepared statement: when
// that is every row, no cursor is needed; when it is a full page, the
// query runs again through a cursor, as it does from then on.
enum class Reading { paged, whole };

inline constexpr int kDefaultPageRows = 256;

// The SQL text without the blanks and semicolons that end it, so that it
// can be wrapped in a larger statement or read word by word.
std::string_view without_final_semicolons(std::string_view sql);

class Statement {
 public:
  Statement(Connection& connection, std::string_view sql, Reading reading = Reading::paged);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int parameter_count() const { return static_cast<int>(parameters_.size()); }
  // A value bound to a parameter that does not exist, or a text the
  // database cannot hold, makes the next step fail. Unbound ones are NULL.
  Statement& bind_null(int index);
  Statement& bind_int(int index, std::int64_t number);
  Statement& bind_double(int index, double number);
  Statement& bind_text(int index, std::string_view text, TextForm form = TextForm::character);
  Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);
  void clear_bindings();

  // The next row, done, or error (the connection's error() says which).
  Step step();
  // Ends the current run (closing its cursor); the bindings stay.
  void reset();
  void set_page_rows(int rows) { page_rows_ = rows > 0 ? rows : kDefaultPageRows; }

  // Whether the statement is a query (read through a cursor when paged).
  bool is_query() const { return query_; }

  int column_count() const;
  StorageClass storage_class(int column) const;
  // The column's value as the server sent it (UTF-8 text, bytea escaped),
  // valid until the next step; empty for NULL.
  std::string_view raw_value(int column) const;
  bool is_bytea(int column) const;
  bool is_numeric(int column) const;
  bool is_null(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  // Character columns in Windows-1252; other columns as the server writes
  // them (exact decimals, ISO dates); bytea as its raw bytes.
  std::string text(int column) const;
  std::vector<std::uint8_t> blob(int column) const;

 private:
  struct Parameter {
    bool null = true;
    std::string value;
    Oid type = 0;
    bool binary = false;
  };
  Parameter* parameter(int index);
  Step start();
  // Runs the query read whole, or the probe of a paged one: null when it
  // failed, or with *full_page when the probe came back a full page (the
  // cursor's turn).
  PGresult* read_whole(const Connection::Command& bound, bool* full_page);
  Step open_cursor(const Connection::Command& bound);
  Step fetch_page();
  std::string fetch_sql(const std::string& cursor) const;
  // Makes a page of rows (or a command's rows) the current ones.
  Step take_page(PGresult* page);
  Step fail(std::string message);
  // False when closing the cursor ended its implicit transaction and the
  // commit failed.
  bool close_cursor();
  // The same for the end of a query read whole.
  bool close_reader();
  // The end of a run's rows: done, or error when its commit failed.
  Step finish();
  const char* value(int column) const;
  Oid column_type(int column) const;

  Connection& connection_;
  std::string sql_;
  bool query_ = false;
  Reading reading_;
  int page_rows_ = kDefaultPageRows;
  std::vector<Parameter> parameters_;
  std::string bind_fault_;

  enum class State { idle, rows, finished };
  State state_ = State::idle;
  PGresult* result_ = nullptr;
  int row_ = -1;
  std::string cursor_;            // empty when no cursor is open
  std::uint64_t cursor_transaction_ = 0;
  bool paged_before_ = false;     // an earlier run needed more than a page
  std::string probe_sql_;         // a paged query limited to its first page
  int probe_rows_ = 0;            // the page size probe_sql_ asks for
  bool whole_pending_ = false;    // rows read whole are left to read
  std::uint64_t reader_transaction_ = 0;
};

}  // namespace dataserver::postgresql
