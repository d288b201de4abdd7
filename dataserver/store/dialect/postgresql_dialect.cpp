// PostgreSQL's spellings: "$N" parameters cast to their type, native
// column types (DECIMAL and MONEY as NUMERIC by their true value, exact
// arithmetic truncated to DAL's scales), integer division and remainder
// with the operators whose sign rules are DAL's, LIKE with DAL's wildcards
// turned into PostgreSQL's, NULL ordered first as DAL orders it, and a row
// identifier column of our own. Texts are kept in the "C" collation, so
// they compare and sort by code point as SQLite's do; a collating sequence
// sorts by texts translated into characters whose code points are the
// weights' order. A table's rows for its backup file are converted into
// the SQLite store's forms as they are read.
#include <string>

#include "dataserver/store/column_storage.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/postgresql/backend_connection.h"
#include "dataserver/store/postgresql/backup_rows.h"
#include "dataserver/store/postgresql/error_kinds.h"
#include "dataserver/store/postgresql/identifiers.h"
#include "dataserver/store/postgresql/session_settings.h"
#include "dataserver/store/sql_quoting.h"

namespace dataserver {
namespace {

using namespace brenvox;

// The row identifier: no DAL name can hold "$", so it never meets a column.
const std::string kRowIdentifier = sql_identifier(postgresql::kRowIdentifierColumn);
constexpr const char* kCollation = " COLLATE \"C\"";
const std::string kTextType = std::string("text") + kCollation;

// 10^n as an exact literal, for any scale a decimal can have.
std::string ten_power(unsigned n) { return "1" + std::string(n, '0'); }

constexpr unsigned kLargestNumericPrecision = 1000;

// 10^-n as an exact literal, so that a product has exactly n decimals.
std::string tenth_power(unsigned n) { return "0." + std::string(n - 1, '0') + "1"; }

// A dollar-quoting tag that the body does not hold, so nothing in the body
// (a rule's text literal, say) can end the quoted function body early.
std::string dollar_tag(const std::string& body) {
  std::string tag = "$dal$";
  for (int n = 1; body.find(tag) != std::string::npos; ++n) tag = "$dal" + std::to_string(n) + "$";
  return tag;
}

// The whole seconds of a time since midnight, its hundredths dropped.
std::string time_seconds(const std::string& time) {
  return "CAST(floor(extract(epoch FROM " + time + ")) AS bigint)";
}

// The type a value of the DAL type is cast to where it is bound or written
// inline; empty when the type says nothing the backend needs.
std::string value_type(TypeWord type) {
  if (type == 0) return {};
  switch (type_storage(type)) {
    case SC_BOOLEAN:
    case SC_SIGNED:
    case SC_UNSIGNED: return "bigint";
    case SC_FLOAT: return "double precision";
    case SC_DECIMAL:
    case SC_MONEY: return "numeric";
    case SC_CHAR:
    case SC_VARCHAR:
    case SC_CSTRING:
    case SC_OBJNAME:
    case SC_LONGCHAR: return "text";
    case SC_DATE: return "date";
    case SC_TIME: return "time";
    case SC_TIMESTAMP: return "timestamp";
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN:
    case SC_UNICODE: return "bytea";
    default: return {};
  }
}

// What a value of a DAL type must meet beyond its column's own type,
// or nullopt when the column's type is the whole rule.
std::optional<std::string> fit_condition(const std::string& value, TypeWord column) {
  const std::uint32_t length = type_length(column);
  const auto between = [&](const char* low, const char* high) {
    return value + " BETWEEN " + low + " AND " + high;
  };
  switch (type_storage(column)) {
    case SC_SIGNED:
      if (length == 1) return between("-128", "127");
      return std::nullopt;
    case SC_UNSIGNED:
      if (length == 1) return between("0", "255");
      if (length == 2) return between("0", "65535");
      if (length == 4) return between("0", "4294967295");
      return std::nullopt;
    case SC_CHAR: return "char_length(" + value + ") <= " + std::to_string(length);
    case SC_VARCHAR: return "char_length(" + value + ") <= " + std::to_string(length > 2 ? length - 2 : 0);
    case SC_CSTRING:
    case SC_OBJNAME: return "char_length(" + value + ") <= " + std::to_string(length > 1 ? length - 1 : 0);
    case SC_UNICODE: return "octet_length(" + value + ") <= " + std::to_string(length > 2 ? length - 2 : 0);
    case SC_BINARY: return "octet_length(" + value + ") <= " + std::to_string(length);
    case SC_VARBINARY: return "octet_length(" + value + ") <= " + std::to_string(length > 2 ? length - 2 : 0);
    default: return std::nullopt;
  }
}

class PostgresqlDialect final : public SqlDialect {
 public:
  const char* backend_name() const override { return "PostgreSQL"; }

  std::string parameter(std::size_t number, TypeWord type) const override {
    const std::string cast = value_type(type);
    return "$" + std::to_string(number) + (cast.empty() ? "" : "::" + cast);
  }
  // CAST(...) rather than "::", which binds tighter than a literal's sign.
  std::string typed_literal(const std::string& literal, TypeWord type) const override {
    const std::string cast = value_type(type);
    return cast.empty() ? literal : "CAST(" + literal + " AS " + cast + ")";
  }
  std::string blob_literal(std::string_view bytes) const override {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "decode('";
    for (unsigned char c : bytes) {
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    return out + "', 'hex')";
  }

  std::optional<std::string> column_type(TypeWord type) const override {
    const std::uint32_t length = type_length(type);
    switch (type_storage(type)) {
      case SC_BOOLEAN: return "smallint";
      case SC_SIGNED: return length <= 2 ? "smallint" : length <= 4 ? "integer" : "bigint";
      case SC_UNSIGNED: return length == 1 ? "smallint" : length == 2 ? "integer" : "bigint";
      case SC_FLOAT: return length == 4 ? "real" : "double precision";
      case SC_CHAR:
      case SC_VARCHAR:
      case SC_CSTRING:
      case SC_OBJNAME:
      case SC_LONGCHAR: return kTextType;
      case SC_DATE: return "date";
      case SC_TIME: return "time";
      case SC_TIMESTAMP: return "timestamp";
      case SC_BINARY:
      case SC_VARBINARY:
      case SC_LONGBIN:
      case SC_UNICODE: return "bytea";
      case SC_DECIMAL:
      case SC_MONEY: {
        // As many digits as the stored form holds (two per byte, less the
        // sign's), within the stores' common limit.
        if (!is_stored_type(type)) return std::nullopt;
        const unsigned digits = length * 2 - 1;
        const unsigned scale = type_scale(type) == kScaleUndeclared ? 0 : type_scale(type);
        if (scale > digits) return std::nullopt;
        // A declared precision goes up to 1000; past it the column is an
        // unconstrained numeric, the values arriving at the column's scale.
        if (digits > kLargestNumericPrecision) return std::string("numeric");
        return "numeric(" + std::to_string(digits) + ", " + std::to_string(scale) + ")";
      }
      default: return std::nullopt;
    }
  }
  // A collation follows a cast; it has no place inside one.
  std::string column_null(TypeWord type) const override {
    const auto column = column_type(type);
    if (!column) return "NULL";
    if (*column == kTextType) return std::string("CAST(NULL AS text)") + kCollation;
    return "CAST(NULL AS " + *column + ")";
  }
  std::string key_constraint(const std::string&) const override { return " PRIMARY KEY"; }
  std::string catalog_type(CatalogType type) const override {
    switch (type) {
      case CatalogType::integer: return "bigint";
      case CatalogType::text: return kTextType;
      case CatalogType::bytes: return "bytea";
      case CatalogType::generated_key: return "bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY";
    }
    return {};
  }
  // Grants and revokes empty a catalog table often; a vacuum that then cuts
  // its empty pages off holds the table's strongest lock meanwhile, which
  // the catalog's own readers and writers, waiting a millisecond, would
  // meet. The pages left cost nothing.
  std::string catalog_table_options() const override {
    return " WITH (vacuum_truncate = false, toast.vacuum_truncate = false)";
  }
  // A trigger runs a function: each guard is a function of its own, of the
  // guard's name, which the trigger of the same name calls. Dropping the
  // function takes its trigger with it.
  std::string row_guard(const std::string& name, const char* event, const std::string& table,
                        const std::string& refused, const std::string& message) const override {
    const std::string body = "BEGIN IF " + refused + " THEN RAISE EXCEPTION USING ERRCODE = " +
                             sql_string(postgresql::kRuleViolationSqlstate) + ", MESSAGE = " + sql_string(message) +
                             "; END IF; RETURN NEW; END";
    const std::string tag = dollar_tag(body);
    return "CREATE OR REPLACE FUNCTION " + sql_identifier(name) + "() RETURNS trigger LANGUAGE plpgsql AS " + tag +
           body + tag + "; CREATE TRIGGER " + sql_identifier(name) + " BEFORE " + event + " ON " +
           sql_identifier(table) + " FOR EACH ROW EXECUTE FUNCTION " + sql_identifier(name) + "()";
  }
  std::string drop_row_guard(const std::string& name) const override {
    return "DROP FUNCTION IF EXISTS " + sql_identifier(name) + "() CASCADE";
  }
  // Each change notifies the schema's channel, which every connection to
  // the database listens on.
  std::string announced_changes(const std::vector<std::string>& tables) const override {
    std::string sql = postgresql::catalog_notice_function_sql();
    for (const std::string& table : tables) sql += "; " + postgresql::catalog_notice_trigger_sql(sql_identifier(table));
    return sql;
  }
  std::string reindex(const std::string& table) const override { return "REINDEX TABLE " + table; }
  std::string row_identifier() const override { return kRowIdentifier; }
  std::string row_identifier_definition() const override {
    return std::string(kRowIdentifier) + " bigint GENERATED ALWAYS AS IDENTITY UNIQUE";
  }
  // The connection keeps the last value returned as the last insert id.
  std::string inserted_row_identifier() const override { return std::string(" RETURNING ") + kRowIdentifier; }

  bool scaled_decimals() const override { return false; }
  // A NUMERIC keeps its true value at any scale: only a smaller scale
  // changes it.
  std::string decimal_at_scale(const std::string& sql, unsigned from, unsigned to) const override {
    return to >= from ? sql : "trunc(" + sql + ", " + std::to_string(to) + ")";
  }
  std::string decimal_as_real(const std::string& sql, unsigned) const override {
    return "CAST(" + sql + " AS double precision)";
  }
  // A double's cast to numeric keeps its 15 significant digits, as DAL's
  // conversion does; a single's takes only 6, so its 7 come from its
  // E-notation text. round() goes half away from zero, which is DAL's half
  // up on the magnitude.
  std::string real_as_decimal(const std::string& sql, unsigned scale, unsigned width, bool) const override {
    const std::string exact = width == 4 ? "CAST(to_char(CAST(" + sql + " AS real), '9.999999EEEE') AS numeric)"
                                         : "CAST(" + sql + " AS numeric)";
    return "round(" + exact + ", " + std::to_string(scale) + ")";
  }
  // CAST of a numeric to bigint rounds; DAL truncates.
  std::string decimal_as_integer(const std::string& sql, unsigned) const override {
    return "CAST(trunc(" + sql + ") AS bigint)";
  }
  // div() truncates toward zero and is exact, where "/" on NUMERIC rounds
  // its last digit.
  std::string decimal_quotient(const std::string& a, unsigned, const std::string& b, unsigned,
                               unsigned result) const override {
    if (result == 0) return "div(" + a + ", " + b + ")";
    return "(div(" + a + " * " + ten_power(result) + ", " + b + ") * " + tenth_power(result) + ")";
  }
  std::string decimal_remainder(const std::string& a, const std::string& b) const override {
    return "mod(" + a + ", " + b + ")";
  }
  std::string decimal_average(const std::string& argument, unsigned scale) const override {
    return decimal_quotient("SUM(" + argument + ")", scale, "COUNT(" + argument + ")", 0, scale);
  }

  // Integer "/" and "%" truncate toward zero and give the remainder the
  // dividend's sign, as DAL does; by zero both raise division_by_zero.
  std::string quotient(const std::string& a, const std::string& b, bool) const override {
    return "(" + a + " / " + b + ")";
  }
  std::string remainder(const std::string& a, const std::string& b) const override {
    return "(" + a + " % " + b + ")";
  }
  // PostgreSQL's casts round a float where DAL truncates it. Texts, dates
  // and times never come here as numbers: DAL reads them by its own rules
  // (text_number, datetime_number).
  std::optional<std::string> cast(const std::string& sql, CastClass to, CastClass from) const override {
    switch (to) {
      case CastClass::integer:
        if (from == CastClass::integer) return "CAST(" + sql + " AS bigint)";
        if (from == CastClass::real) return "CAST(trunc(" + sql + ") AS bigint)";
        return std::nullopt;
      case CastClass::real:
        if (from == CastClass::integer || from == CastClass::real) return "CAST(" + sql + " AS double precision)";
        return std::nullopt;
      case CastClass::text:
        if (from == CastClass::integer || from == CastClass::text) return "CAST(" + sql + " AS text)";
        return std::nullopt;
      case CastClass::blob:
        if (from == CastClass::blob) return "CAST(" + sql + " AS bytea)";
        return std::nullopt;
      case CastClass::other: break;
    }
    return std::nullopt;
  }
  std::optional<std::string> text_number(const std::string& sql, TypeWord to) const override {
    std::string call = postgresql::text_number_sql(sql, to);
    if (call.empty()) return std::nullopt;
    return call;
  }
  // to_char's EEEE formats a double as C's "%e" does; the zeros that end
  // the mantissa go.
  // The connection's own functions (backend_connection.cpp).
  std::string unicode_conversion(const char* function, const std::string& sql) const override {
    return "pg_temp." + std::string(function) + "(" + sql + ")";
  }
  std::string float_text(const std::string& sql, unsigned width) const override {
    const std::string digits = width == 4 ? "9.999999" : "9.99999999999999";
    const std::string value = width == 4 ? "CAST(CAST(" + sql + " AS real) AS double precision)" : sql;
    return "upper(regexp_replace(btrim(to_char(" + value + ", '" + digits + "EEEE')), '0+e', 'e'))";
  }
  std::optional<std::string> session_conversion(const std::string& sql, TypeWord from, TypeWord to,
                                                const brenvox::wire::SessionFormats& formats) const override {
    const std::string text =
        brenvox::type_storage(from) == brenvox::SC_FLOAT ? float_text(sql, brenvox::type_length(from)) : std::string();
    return postgresql::session_conversion_sql(sql, from, to, formats, text);
  }
  std::optional<std::string> kept_session_conversion(const std::string& sql, TypeWord from, TypeWord to) const override {
    const std::string text =
        brenvox::type_storage(from) == brenvox::SC_FLOAT ? float_text(sql, brenvox::type_length(from)) : std::string();
    return postgresql::kept_session_conversion_sql(sql, from, to, text);
  }
  // PostgreSQL's calendar is the proleptic Gregorian one DAL counts days in.
  std::optional<std::string> datetime_number(const std::string& sql, unsigned storage, bool real) const override {
    const auto day_number = [](const std::string& date) { return "(" + date + " - DATE '0001-01-01' + 1)"; };
    const auto seconds = [](const std::string& time) {
      return "CAST(extract(epoch FROM " + time + ") AS double precision)";
    };
    switch (storage) {
      case SC_DATE: return real ? "CAST(" + day_number(sql) + " AS double precision)" : day_number(sql);
      case SC_TIME: return real ? seconds(sql) : time_seconds(sql);
      case SC_TIMESTAMP:
        if (!real) return std::nullopt;
        return "(CAST(" + day_number("CAST(" + sql + " AS date)") + " AS double precision) * 86400 + " +
               seconds("CAST(" + sql + " AS time)") + ")";
      default: return std::nullopt;
    }
  }
  std::string joined_bytes(const std::string& a, const std::string& b) const override {
    return "(" + a + " || " + b + ")";
  }
  std::string padded(const std::string& sql, unsigned characters) const override {
    return "rpad(" + sql + ", " + std::to_string(characters) + ")";
  }
  // The column's own type refuses what its exact numbers and integers
  // cannot hold (numeric of the stored digits, smallint, integer, bigint);
  // the DAL integers narrower than their column and the texts' and binaries' lengths are
  // checked here. A value that does not fit overflows a smallint, which the
  // connection reports as DAL's overflow, as the column's own refusal is.
  std::string stored_value(const std::string& sql, TypeWord column) const override {
    const std::string value = "(" + sql + ")";
    const std::optional<std::string> fits = fit_condition(value, column);
    if (!fits) return sql;
    return "CASE WHEN CAST(32767 + CASE WHEN " + value + " IS NULL OR " + *fits +
           " THEN 0 ELSE 1 END AS smallint) > 0 THEN " + value + " END";
  }
  // date + integer counts days as DAL's calendar does; make_time refuses a
  // time past 24:00:00 or before 00:00:00 with datetime_field_overflow,
  // which the connection reports as DAL's out-of-range error.
  std::string datetime_sum(const std::string& value, const std::string& n, unsigned storage) const override {
    switch (storage) {
      case SC_DATE: return "(" + value + " + CAST(" + n + " AS integer))";
      case SC_TIME: {
        const std::string s = "(" + time_seconds(value) + " + " + n + ")";
        return "make_time(CAST(" + s + " / 3600 AS integer), CAST(" + s + " / 60 % 60 AS integer), CAST(" + s +
               " % 60 AS double precision))";
      }
      default: return "(date_trunc('second', " + value + ") + " + n + " * interval '1 second')";
    }
  }
  std::string datetime_difference(const std::string& a, const std::string& b, unsigned storage) const override {
    switch (storage) {
      case SC_DATE: return "(" + a + " - " + b + ")";
      case SC_TIME: return "(" + time_seconds(a) + " - " + time_seconds(b) + ")";
      default:
        return "CAST(extract(epoch FROM date_trunc('second', " + a + ") - date_trunc('second', " + b +
               ")) AS integer)";
    }
  }

  std::string like(const std::string& value, const std::string& pattern, bool negated) const override {
    return "(" + value + (negated ? " NOT LIKE " : " LIKE ") + pattern + ")";
  }
  // "*" and "?" become "%" and "_" (the pattern holds no "%" or "_" of its
  // own by now); LIKE's escape character (backslash) stands for itself.
  std::string like_pattern(std::string_view dal_pattern) const override {
    std::string out;
    for (char c : dal_pattern) {
      if (c == '\\') out += {'\\', c};
      else if (c == '*') out += '%';
      else if (c == '?') out += '_';
      else out += c;
    }
    return out;
  }
  std::string like_pattern_sql(const std::string& sql) const override {
    return "replace(replace(replace(" + sql + R"(, '\', '\\'), '*', '%'), '?', '_'))";
  }

  // A condition must be of type boolean; BOOLEAN columns are numbers here.
  std::string truth(const std::string& sql) const override { return "(" + sql + " <> 0)"; }

  // PostgreSQL sorts NULL after every value unless told.
  std::string order_direction(bool descending) const override {
    return descending ? " DESC NULLS LAST" : " NULLS FIRST";
  }
  bool registered_collations() const override { return false; }
  std::optional<std::string> mapped_characters(const std::string& text, const std::string& from,
                                               const std::string& to) const override {
    return "translate(" + text + ", " + from + ", " + to + ") COLLATE \"C\"";
  }
  // An update writes the row anew at the heap's end, so a scan alone
  // would read updated rows last.
  std::string stored_order(const std::string& alias) const override { return alias + "." + kRowIdentifier; }
  const char* cross_join() const override { return "CROSS JOIN"; }
  // Its planner takes minutes over a list of many more tables, most of all
  // when their join columns make one long chain of equal values; parts of
  // 16 behind an OFFSET, which it never pulls up, take it milliseconds.
  std::size_t max_joined_tables() const override { return 64; }
  std::size_t joined_tables_per_part() const override { return 16; }
  std::string materialised(const std::string& select) const override { return select + " OFFSET 0"; }
  // Whole seconds, as SQLite's date and time functions give them.
  // FF2 writes the hundredths as the pictures' "hu" does.
  std::string datetime_text(const std::string& value, unsigned storage) const override {
    switch (storage) {
      case SC_DATE: return "to_char(" + value + ", 'MM/DD/YYYY')";
      case SC_TIME: return "to_char(" + value + ", 'HH24:MI:SS.FF2')";
      default: return "to_char(" + value + ", 'MM/DD/YYYY HH24:MI:SS.FF2')";
    }
  }

  std::string current_moment(unsigned storage) const override {
    switch (storage) {
      case SC_DATE: return "CURRENT_DATE";
      case SC_TIME: return "LOCALTIME(0)";
      default: return "LOCALTIMESTAMP(0)";
    }
  }

  std::unique_ptr<sqlite::BackupRows> backup_rows(store::Connection& source, const std::string& table,
                                                  const std::vector<sqlite::BackupColumn>& columns) const override {
    return postgresql::backup_rows(source, table, columns);
  }
};

}  // namespace

const SqlDialect& postgresql_dialect() {
  static const PostgresqlDialect dialect;
  return dialect;
}

}  // namespace dataserver
