// The SQL dialect of a backend: every spelling of the SQL text the
// dataserver writes that differs between SQLite and PostgreSQL, asked for
// by the table creator and the query and change translators, and the
// backend's reader of a table's rows for its backup file. A dialect holds
// no state; the two dialects are process-wide constants, and the
// translators take the one of the database they write for.
//
// A spelling the backend cannot give with DAL's result comes back as
// nullopt (or false), and the writer refuses the statement with a message
// naming what this backend does not support; it never answers differently.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataserver/store/backend.h"
#include "dataserver/store/sqlite/table_backup.h"
#include "engine/wire/session_formats.h"
#include "engine/wire/type_word.h"

namespace dataserver {

// The value classes of a plain cast, on either side.
enum class CastClass { integer, real, text, blob, other };

// The columns of the catalog's own tables: integers as wide as a type word
// or an id, texts compared byte by byte, bytes, and an integer key the
// backend numbers when an insert gives none.
enum class CatalogType { integer, text, bytes, generated_key };

class SqlDialect {
 public:
  virtual ~SqlDialect() = default;

  // The backend's name, for refusals ("... is not supported on PostgreSQL").
  virtual const char* backend_name() const = 0;

  // Parameter number (1-based) bound with a value of the DAL type (0 when
  // the type is unknown).
  virtual std::string parameter(std::size_t number, brenvox::TypeWord type) const = 0;
  // An SQL literal (written by the query layer) made a value of the DAL type.
  virtual std::string typed_literal(const std::string& literal, brenvox::TypeWord type) const = 0;
  // A literal of bytes.
  virtual std::string blob_literal(std::string_view bytes) const = 0;

  // The type word of a column of the DAL type in CREATE TABLE, or nullopt
  // for a type the backend does not keep.
  virtual std::optional<std::string> column_type(brenvox::TypeWord type) const = 0;
  // NULL typed as a column of the DAL type holds its values (type and
  // collation), or plain NULL for a type the backend does not keep.
  virtual std::string column_null(brenvox::TypeWord type) const = 0;
  // What follows a key column's type in CREATE TABLE.
  virtual std::string key_constraint(const std::string& column_type) const = 0;
  // A column type of the catalog's own tables.
  virtual std::string catalog_type(CatalogType type) const = 0;
  // What follows the column list of a catalog table in CREATE TABLE.
  virtual std::string catalog_table_options() const = 0;
  // The statements (";"-separated) that make a guard named name refusing,
  // before each INSERT or UPDATE (event) of the table, every row for which
  // the condition refused (over NEW) is true, with the message; unknown
  // passes. Names are validated backend names, written quoted here.
  virtual std::string row_guard(const std::string& name, const char* event, const std::string& table,
                                const std::string& refused, const std::string& message) const = 0;
  // Drops the guard of that name if there is one, whether or not its
  // table still exists.
  virtual std::string drop_row_guard(const std::string& name) const = 0;
  // The statements that make every change to these (catalog) tables seen
  // by the database's other connections as a new data version; empty where
  // the backend sees them itself.
  virtual std::string announced_changes(const std::vector<std::string>& tables) const = 0;
  // Rebuilds the indexes of a (quoted) table.
  virtual std::string reindex(const std::string& table) const = 0;

  // The column that identifies a row, and its definition when the
  // backend needs one of its own (empty when every table has one).
  virtual std::string row_identifier() const = 0;
  virtual std::string row_identifier_definition() const = 0;
  // What ends an INSERT so that the backend reports the new rows' row
  // identifiers (empty where the backend keeps the last one itself).
  virtual std::string inserted_row_identifier() const = 0;

  // Whether DECIMAL and MONEY are kept as integer counts of their last
  // digit (else as the backend's exact NUMERIC, by their true value).
  virtual bool scaled_decimals() const = 0;
  // An exact value held at scale from, at scale to (truncated toward zero).
  virtual std::string decimal_at_scale(const std::string& sql, unsigned from, unsigned to) const = 0;
  // An exact value as a float (truncated toward zero), and a FLOAT of
  // width 4 or 8 as an exact value at the scale as DAL converts it: its 7
  // or 15 significant digits rounded half up at the scale. With key set the
  // result is a long decimal's key (long_decimal_keys).
  virtual std::string decimal_as_real(const std::string& sql, unsigned scale) const = 0;
  virtual std::string real_as_decimal(const std::string& sql, unsigned scale, unsigned width,
                                      bool key = false) const = 0;
  // An exact value truncated to an integer.
  virtual std::string decimal_as_integer(const std::string& sql, unsigned scale) const = 0;
  // a / b at scale result, truncated toward zero, a at scale sa and b at sb.
  virtual std::string decimal_quotient(const std::string& a, unsigned sa, const std::string& b, unsigned sb,
                                       unsigned result) const = 0;
  // The remainder of two exact values at one scale, with the dividend's sign.
  virtual std::string decimal_remainder(const std::string& a, const std::string& b) const = 0;
  // The average of an exact argument at its scale, truncated toward zero.
  virtual std::string decimal_average(const std::string& argument, unsigned scale) const = 0;

  // Whether a DECIMAL or MONEY of more digits than the scaled counts hold
  // (is_long_decimal) is kept apart, as the sortable key of its count
  // (long_decimal.h). Only then are the long_* forms below written; each
  // takes a scaled count, a key or a float, and gives a key.
  virtual bool long_decimal_keys() const { return false; }
  enum class LongOp { add, subtract, multiply, quotient, remainder };
  // A scaled count or key times 10^shift (divided toward zero for a
  // negative shift).
  virtual std::string long_decimal(const std::string&, int) const { return {}; }
  virtual std::string long_arithmetic(LongOp, const std::string&, const std::string&) const { return {}; }
  virtual std::string long_negated(const std::string&) const { return {}; }
  // A key back as a scaled count (an error past 64 bits) or as a float.
  virtual std::string long_as_count(const std::string&) const { return {}; }
  virtual std::string long_as_real(const std::string&, unsigned) const { return {}; }
  // The SUM aggregate of keys.
  virtual std::string long_total(const std::string&) const { return {}; }

  // The quotient of integers (truncated toward zero) or floats, and the
  // remainder of integers (with the dividend's sign); by zero both are
  // errors.
  virtual std::string quotient(const std::string& a, const std::string& b, bool real) const = 0;
  virtual std::string remainder(const std::string& a, const std::string& b) const = 0;
  // A plain cast; nullopt where the backend's cast does not follow DAL's
  // conversion rule for that pair.
  virtual std::optional<std::string> cast(const std::string& sql, CastClass to, CastClass from) const = 0;
  // A text read as a number of the integer, BOOLEAN or FLOAT type by DAL's
  // reader: a text that is not wholly such a number fails with DAL's
  // conversion error. nullopt for a type the reader does not make.
  virtual std::optional<std::string> text_number(const std::string& sql, brenvox::TypeWord to) const = 0;
  // A DATE, TIME or TIMESTAMP (of that storage code) as DAL's number: a
  // date's day number (1 for 1 January of year 1), a time's seconds since
  // midnight (with its hundredths when real), a timestamp's day number x
  // 86400 plus its time (real only: as an integer it is a count of the
  // client's local time, which the server does not know). nullopt where
  // there is no such number.
  virtual std::optional<std::string> datetime_number(const std::string& sql, unsigned storage, bool real) const = 0;
  // A FLOAT of the width (4 or 8 bytes) as DAL writes it: the mantissa of
  // "%.6E" or "%.14E" without its trailing zeros ("1.5E+00", "1.E+02").
  virtual std::string float_text(const std::string& sql, unsigned width) const = 0;
  // A call of one of the UNICODE conversions (store::kUnicodeTextFunction
  // and those after it) with its arguments' SQL.
  virtual std::string unicode_conversion(const char* function, const std::string& sql) const = 0;
  // A conversion whose result follows the session's formats or time zone:
  // a text read as DECIMAL or MONEY (to, complete) by the number or money
  // format, a FLOAT put into a CHAR (justified and filled as the formats
  // say), a TIMESTAMP as seconds of the client's local time. nullopt where
  // the backend cannot give the client's result.
  virtual std::optional<std::string> session_conversion(const std::string& sql, brenvox::TypeWord from,
                                                        brenvox::TypeWord to,
                                                        const brenvox::wire::SessionFormats& formats) const = 0;
  // The same conversion in SQL the store keeps (a view, a rule's trigger),
  // reading the formats of whichever session runs it; nullopt where the
  // backend cannot.
  virtual std::optional<std::string> kept_session_conversion(const std::string& sql, brenvox::TypeWord from,
                                                             brenvox::TypeWord to) const {
    (void)sql, (void)from, (void)to;
    return std::nullopt;
  }
  // Two byte strings joined, as bytes.
  virtual std::string joined_bytes(const std::string& a, const std::string& b) const = 0;
  // A text with blanks up to the characters of its CHAR type.
  virtual std::string padded(const std::string& sql, unsigned characters) const = 0;
  // The value a change writes into a column of the DAL type, unchanged
  // when the column's stored form holds it; otherwise the statement fails
  // with DAL's overflow error, so that no row keeps a value that its reads
  // could not give back.
  virtual std::string stored_value(const std::string& sql, brenvox::TypeWord column) const = 0;

  // The DATE n days, or the TIME or TIMESTAMP n seconds, after the value
  // (of that storage code), its hundredths dropped; a TIME past the day's
  // end or before its start fails with DAL's out-of-range error.
  virtual std::string datetime_sum(const std::string& value, const std::string& n, unsigned storage) const = 0;
  // a - b (both of that storage code) in days for DATE, in whole seconds
  // for TIME and TIMESTAMP.
  virtual std::string datetime_difference(const std::string& a, const std::string& b, unsigned storage) const = 0;

  // A DATE, TIME or TIMESTAMP (of that storage code) as the text the value
  // library writes with its default pictures ("MM/DD/YYYY", "HH:MM:SS.hu").
  virtual std::string datetime_text(const std::string& value, unsigned storage) const = 0;

  // LIKE with DAL's wildcards ("*" any run, "?" one character).
  virtual std::string like(const std::string& value, const std::string& pattern, bool negated) const = 0;
  // A DAL pattern as the backend's, as a bound text and as SQL over one.
  virtual std::string like_pattern(std::string_view dal_pattern) const = 0;
  virtual std::string like_pattern_sql(const std::string& dal_pattern_sql) const = 0;

  // A value (a BOOLEAN, a number) where a condition is due: true when not
  // zero, unknown when NULL.
  virtual std::string truth(const std::string& sql) const = 0;

  // An ORDER BY entry's direction, NULL first as DAL orders it.
  virtual std::string order_direction(bool descending) const = 0;
  // Whether a collating sequence orders texts through a collation the
  // connection registers; else by sort keys of mapped characters.
  virtual bool registered_collations() const = 0;
  // The text with each character of from replaced by the one at the same
  // place in to, compared by code point; nullopt where the backend has no
  // such function.
  virtual std::optional<std::string> mapped_characters(const std::string& text, const std::string& from,
                                                       const std::string& to) const = 0;
  // What orders a lone table's rows (alias) in the order they were stored,
  // which an update keeps, for a query that asks no order; empty where the
  // backend's own scan already reads them so.
  virtual std::string stored_order(const std::string& alias) const = 0;
  // The join of a FROM item with no join condition of its own.
  virtual const char* cross_join() const = 0;
  // The most tables one SELECT of the backend joins well (0: no limit);
  // a longer list is split into derived tables of at most
  // joined_tables_per_part() tables each. A SELECT made materialised is
  // read as one table when it stands as a derived table, not joined into
  // the list that holds it.
  virtual std::size_t max_joined_tables() const = 0;
  virtual std::size_t joined_tables_per_part() const = 0;
  virtual std::string materialised(const std::string& select) const = 0;
  // The current local date, time or timestamp (a storage code) as the
  // backend keeps it.
  virtual std::string current_moment(unsigned storage) const = 0;

  // The rows of a table (its backend name) on a connection of this
  // backend, read for its backup file in the forms the SQLite store keeps.
  virtual std::unique_ptr<sqlite::BackupRows> backup_rows(store::Connection& source, const std::string& table,
                                                          const std::vector<sqlite::BackupColumn>& columns) const = 0;
};

const SqlDialect& sqlite_dialect();
const SqlDialect& postgresql_dialect();

// The dialect the connection's backend speaks.
const SqlDialect& dialect_of(const store::Connection& db);

}  // namespace dataserver
