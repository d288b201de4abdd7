// SQLite's spellings: "?N" parameters, DECIMAL and MONEY as scaled
// integers with power-of-ten arithmetic, DAL's division, padding and date
// arithmetic as the functions the dataserver registers, LIKE as GLOB (whose
// wildcards are DAL's), collating sequences as registered collations, and
// the rowid; and a table's rows for its backup file as they are stored.
#include <string>

#include "dataserver/store/column_storage.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/sqlite/column_types.h"
#include "dataserver/store/value_functions.h"

namespace dataserver {
namespace {

using brenvox::TypeWord;

// The power comes back as decimal digits because it is spliced into SQL text as an integer
// literal. Written with a decimal point, it would turn the integer divisions below into floating
// ones.
std::string power(unsigned n) { return std::to_string(power_of_ten(n)); }

// Both arguments are SQL already and go in as they stand, so a value has to be made a literal or a
// parameter before it gets here.
std::string call(const char* function, const std::string& a, const std::string& b) {
  return std::string(function) + "(" + a + ", " + b + ")";
}

// Moves a scaled count between scales: 12345 at scale 2 (123.45) becomes (12345 * 100) at scale 4
// and (12345 / 100), that is 123, at scale 0. The operand gets no parentheses of its own, so it
// must bind at least as tightly as the operator beside it.
std::string rescale(const std::string& sql, unsigned from, unsigned to) {
  if (to == from) return sql;
  if (to > from) return "(" + sql + " * " + power(to - from) + ")";
  return "(" + sql + " / " + power(from - to) + ")";  // integer division truncates toward zero
}

// Apart from backup_rows, the methods touch no connection: they splice SQL operands into larger
// SQL text. What SQLite's own operators do as DAL does is written with them; the rest becomes a
// call of a function named by a store constant, which must be registered on the connection that
// runs the statement. Operands arrive as finished SQL and are not quoted again.
class SqliteDialect final : public SqlDialect {
 public:
  const char* backend_name() const override { return "SQLite"; }

  // The number is written out, so one parameter can stand at several places of a statement and
  // still be bound once. The type is not needed, as an SQLite value brings its own type when
  // bound.
  std::string parameter(std::size_t number, TypeWord) const override { return "?" + std::to_string(number); }
  std::string typed_literal(const std::string& literal, TypeWord) const override { return literal; }
  std::string blob_literal(std::string_view bytes) const override {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "X'";
    // Reading each byte as unsigned keeps both indexes within 0 to 15; a negative char would index
    // before the table. The byte 0x4A gives "4A", and no bytes at all give X'', which is an empty
    // blob and not NULL.
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    return out + "'";
  }

  std::optional<std::string> column_type(TypeWord type) const override { return sqlite::declared_type(type); }
  std::string column_null(TypeWord type) const override {
    // The cast gives the NULL the affinity of the column's declared type, which a bare NULL lacks.
    const auto column = column_type(type);
    return column ? "CAST(NULL AS " + *column + ")" : "NULL";
  }
  // An INTEGER primary key would be the store's row number, which turns
  // an inserted NULL into a generated value: such a key is kept UNIQUE.
  std::string key_constraint(const std::string& column_type) const override {
    // The comparison is exact, so it relies on column_type spelling the type in capitals.
    return column_type == "INTEGER" ? " UNIQUE" : " PRIMARY KEY";
  }
  std::string catalog_type(CatalogType type) const override {
    switch (type) {
      case CatalogType::integer: return "INTEGER";
      case CatalogType::text: return "TEXT";
      case CatalogType::bytes: return "BLOB";
      // Here the effect that key_constraint avoids is wanted: the column is the rowid itself, so
      // an insert that leaves it out or gives NULL gets a number.
      case CatalogType::generated_key: return "INTEGER PRIMARY KEY";
    }
    return {};
  }
  // With no options a catalog table stays an ordinary rowid table, which the numbering of
  // generated_key depends on.
  std::string catalog_table_options() const override { return {}; }
  std::string row_guard(const std::string& name, const char* event, const std::string& table,
                        const std::string& refused, const std::string& message) const override {
    // WHEN runs the body only for a true condition, so zero and NULL both let the row through.
    // ABORT undoes what the failing statement changed but leaves the transaction open. The
    // semicolons inside BEGIN and END belong to the trigger, so this text must not be split at
    // them.
    return "CREATE TRIGGER " + sql_identifier(name) + " BEFORE " + event + " ON " + sql_identifier(table) +
           " FOR EACH ROW WHEN " + refused + " BEGIN SELECT RAISE(ABORT, " + sql_string(message) + "); END";
  }
  std::string drop_row_guard(const std::string& name) const override {
    return "DROP TRIGGER IF EXISTS " + sql_identifier(name);
  }
  // Every connection reads the data version of the file itself.
  std::string announced_changes(const std::vector<std::string>&) const override { return {}; }
  std::string reindex(const std::string& table) const override { return "REINDEX " + table; }

  std::string row_identifier() const override { return "rowid"; }
  std::string row_identifier_definition() const override { return {}; }
  std::string inserted_row_identifier() const override { return {}; }

  bool scaled_decimals() const override { return true; }
  std::string decimal_at_scale(const std::string& sql, unsigned from, unsigned to) const override {
    return rescale(sql, from, to);
  }
  std::string decimal_as_real(const std::string& sql, unsigned scale) const override {
    // The cast has to come before the division: 12345 at scale 2 gives 12345.0 / 100 = 123.45,
    // while two integers would give 123.
    return "(CAST(" + sql + " AS REAL) / " + power(scale) + ")";
  }
  std::string real_as_decimal(const std::string& sql, unsigned scale, unsigned width, bool key) const override {
    return std::string(store::kFloatDecimalFunction) + "(" + sql + ", " + std::to_string(scale) + ", " +
           std::to_string(width) + ", " + (key ? "1" : "0") + ")";
  }
  std::string decimal_as_integer(const std::string& sql, unsigned scale) const override {
    return rescale(sql, scale, 0);
  }
  std::string decimal_quotient(const std::string& a, unsigned sa, const std::string& b, unsigned sb,
                               unsigned result) const override {
    // a / b at the result's scale: a is raised by result + sb - sa digits first.
    const int shift = static_cast<int>(result + sb) - static_cast<int>(sa);
    const std::string top = shift >= 0 ? rescale(a, 0, static_cast<unsigned>(shift)) : a;
    // For a negative shift the divisor is raised instead, which leaves a single division. 12.3456
    // / 2 at scale 2 has the counts 123456 and 2 and a shift of -2, so 123456 / 200 = 617, which
    // is 6.17.
    const std::string bottom = shift >= 0 ? b : rescale(b, 0, static_cast<unsigned>(-shift));
    return call(store::kQuotientFunction, top, bottom);
  }
  std::string decimal_remainder(const std::string& a, const std::string& b) const override {
    // The remainder of two counts at one scale is already a count at that scale: 750 and 200 leave
    // 150, so 7.50 and 2.00 leave 1.50.
    return call(store::kRemainderFunction, a, b);
  }
  std::string decimal_average(const std::string& argument, unsigned) const override {
    // SUM and COUNT of integers are integers, so the division truncates. COUNT takes the argument
    // and not "*" so that it skips the NULLs SUM skips: 100, 201 and NULL give 301 / 2 = 150. With
    // no values the sum is NULL and so is the result.
    return "(SUM(" + argument + ") / COUNT(" + argument + "))";
  }

  bool long_decimal_keys() const override { return true; }
  std::string long_decimal(const std::string& sql, int shift) const override {
    return std::string(store::kLongDecimalFunction) + "(" + sql + ", " + std::to_string(shift) + ")";
  }
  // The functions get two operands and no scale, so counts must be brought to one scale before
  // they are added: for 1.5 + 0.25, the count 15 first becomes 150 through long_decimal with shift
  // 1.
  std::string long_arithmetic(LongOp op, const std::string& a, const std::string& b) const override {
    switch (op) {
      case LongOp::add: return call(store::kLongSumFunction, a, b);
      case LongOp::subtract: return call(store::kLongDifferenceFunction, a, b);
      case LongOp::multiply: return call(store::kLongProductFunction, a, b);
      case LongOp::quotient: return call(store::kLongQuotientFunction, a, b);
      case LongOp::remainder: return call(store::kLongRemainderFunction, a, b);
    }
    return {};
  }
  std::string long_negated(const std::string& sql) const override {
    return std::string(store::kLongNegatedFunction) + "(" + sql + ")";
  }
  std::string long_as_count(const std::string& sql) const override {
    return std::string(store::kLongAsCountFunction) + "(" + sql + ")";
  }
  std::string long_as_real(const std::string& sql, unsigned scale) const override {
    return call(store::kLongAsRealFunction, sql, std::to_string(scale));
  }
  std::string long_total(const std::string& argument) const override {
    return std::string(store::kLongTotalFunction) + "(" + argument + ")";
  }

  // Division goes through DAL's own rule: by zero it is an error, not NULL.
  std::string quotient(const std::string& a, const std::string& b, bool) const override {
    // One function serves integers and floats, since SQLite values carry their type at run time;
    // the flag is therefore not used.
    return call(store::kQuotientFunction, a, b);
  }
  std::string remainder(const std::string& a, const std::string& b) const override {
    return call(store::kRemainderFunction, a, b);
  }
  // Only the target class decides. SQLite's CAST does not fail on unsuitable text, reading '12x'
  // as 12 and 'abc' as 0; text_number is the strict reading.
  std::optional<std::string> cast(const std::string& sql, CastClass to, CastClass) const override {
    switch (to) {
      case CastClass::integer: return "CAST(" + sql + " AS INTEGER)";
      case CastClass::real: return "CAST(" + sql + " AS REAL)";
      case CastClass::text: return "CAST(" + sql + " AS TEXT)";
      case CastClass::blob: return "CAST(" + sql + " AS BLOB)";
      case CastClass::other: break;
    }
    return std::nullopt;
  }
  std::optional<std::string> text_number(const std::string& sql, TypeWord to) const override {
    return call(store::kTextNumberFunction, sql, std::to_string(to));
  }
  std::string float_text(const std::string& sql, unsigned width) const override {
    return call(store::kFloatTextFunction, sql, std::to_string(width));
  }
  std::string unicode_conversion(const char* function, const std::string& sql) const override {
    return std::string(function) + "(" + sql + ")";
  }
  std::optional<std::string> session_conversion(const std::string& sql, TypeWord from, TypeWord to,
                                                const brenvox::wire::SessionFormats& formats) const override {
    // The formats are frozen into the statement as a blob literal, so the SQL text holds only for
    // a session with these same formats. kept_session_conversion leaves them out for that reason.
    const std::vector<std::uint8_t> bytes = brenvox::wire::session_formats_bytes(formats);
    return std::string(store::kSessionConversionFunction) + "(" + sql + ", " + std::to_string(from) + ", " +
           std::to_string(to) + ", " +
           blob_literal(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) + ")";
  }
  std::optional<std::string> kept_session_conversion(const std::string& sql, TypeWord from, TypeWord to) const override {
    return std::string(store::kCurrentSessionConversionFunction) + "(" + sql + ", " + std::to_string(from) + ", " +
           std::to_string(to) + ")";
  }
  std::optional<std::string> datetime_number(const std::string& sql, unsigned storage, bool real) const override {
    if (storage == brenvox::SC_TIMESTAMP && !real) return std::nullopt;
    // The date and time functions take the storage code first, whereas the other functions here
    // take the SQL operand first.
    return std::string(store::kDateTimeNumberFunction) + "(" + std::to_string(storage) + ", " + sql + ", " +
           (real ? "1" : "0") + ")";
  }
  // "||" joins the bytes as a text (of the database's UTF-8, so nothing
  // is converted), made bytes again.
  std::string joined_bytes(const std::string& a, const std::string& b) const override {
    // Without the cast the result would be a text, which SQLite never finds equal to a blob. NULL
    // on either side makes the whole NULL.
    return "CAST((" + a + " || " + b + ") AS BLOB)";
  }
  std::string padded(const std::string& sql, unsigned characters) const override {
    return std::string(store::kPadFunction) + "(" + sql + ", " + std::to_string(characters) + ")";
  }
  std::string stored_value(const std::string& sql, TypeWord column) const override {
    return std::string(store::kStoredValueFunction) + "(" + sql + ", " + std::to_string(column) + ")";
  }
  // Dates and times are texts here: the value library's own arithmetic.
  std::string datetime_sum(const std::string& value, const std::string& n, unsigned storage) const override {
    return std::string(store::kDateTimeSumFunction) + "(" + std::to_string(storage) + ", " + value + ", " + n + ")";
  }
  std::string datetime_difference(const std::string& a, const std::string& b, unsigned storage) const override {
    return std::string(store::kDateTimeDifferenceFunction) + "(" + std::to_string(storage) + ", " + a + ", " + b +
           ")";
  }

  std::string datetime_text(const std::string& value, unsigned storage) const override {
    return std::string(store::kDateTimeTextFunction) + "(" + std::to_string(storage) + ", " + value + ")";
  }

  std::string like(const std::string& value, const std::string& pattern, bool negated) const override {
    // GLOB tells upper from lower case, unlike SQLite's own LIKE, which ignores case for ASCII
    // letters.
    return "(" + value + (negated ? " NOT GLOB " : " GLOB ") + pattern + ")";
  }
  // LIKE's wildcards are GLOB's; "[" is GLOB's alone and is escaped.
  std::string like_pattern(std::string_view dal_pattern) const override {
    std::string out;
    // "[[]" is a set holding only "[", so "a[1*" becomes "a[[]1*". Going byte by byte is sound in
    // UTF-8, where "[" never occurs inside a longer character.
    for (char c : dal_pattern) out += c == '[' ? std::string("[[]") : std::string(1, c);
    return out;
  }
  // Must escape exactly as like_pattern does, but at run time, for a pattern that is itself an SQL
  // expression. replace does not scan its own output, so the brackets it puts in are not escaped
  // again.
  std::string like_pattern_sql(const std::string& sql) const override { return "replace(" + sql + ", '[', '[[]')"; }

  // SQLite sorts NULL before every value, as DAL does.
  // Any value is a condition: true when not zero.
  std::string truth(const std::string& sql) const override { return sql; }
  std::string order_direction(bool descending) const override { return descending ? " DESC" : ""; }
  bool registered_collations() const override { return true; }
  std::optional<std::string> mapped_characters(const std::string&, const std::string&,
                                               const std::string&) const override {
    // SQLite has no built-in function of this kind, and with registered_collations true the
    // ordering does not need one.
    return std::nullopt;
  }
  // A scan reads by rowid, which an update keeps.
  std::string stored_order(const std::string&) const override { return {}; }
  // In SQLite the words CROSS JOIN would also fix the order in which the tables are read; a plain
  // JOIN without a condition gives the same rows and leaves that order to the planner.
  const char* cross_join() const override { return "JOIN"; }
  // Its planner's table sets are 64-bit masks. A sub-query with a LIMIT or
  // OFFSET in a join is never flattened into it.
  std::size_t max_joined_tables() const override { return 64; }
  std::size_t joined_tables_per_part() const override { return 64; }
  // LIMIT -1 means no limit and OFFSET 0 skips nothing, so the rows stay the same. The clause goes
  // at the very end, so the SELECT must not bring a LIMIT of its own.
  std::string materialised(const std::string& select) const override { return select + " LIMIT -1 OFFSET 0"; }
  std::string current_moment(unsigned storage) const override {
    switch (storage) {
      // 'now' is UTC, so 'localtime' is needed for the local day and hour. The results are texts
      // down to whole seconds, without hundredths.
      case brenvox::SC_DATE: return "date('now', 'localtime')";
      case brenvox::SC_TIME: return "time('now', 'localtime')";
      default: return "datetime('now', 'localtime')";
    }
  }

  // The rows are already in the file's forms.
  std::unique_ptr<sqlite::BackupRows> backup_rows(store::Connection& source, const std::string& table,
                                                  const std::vector<sqlite::BackupColumn>& columns) const override {
    return sqlite::stored_rows(source, table, columns);
  }
};

}  // namespace

const SqlDialect& sqlite_dialect() {
  // Built on the first call, which C++ makes safe between threads, and kept until the program
  // ends, so callers may hold on to the reference.
  static const SqliteDialect dialect;
  return dialect;
}

}  // namespace dataserver
