// Reading fixture files into tables and rows.
#include "dataserver/catalog/fixture_loader.h"

#include <charconv>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "dataserver/catalog/catalog_steps.h"
#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/column_storage.h"
#include "dataserver/store/long_decimal.h"
#include "platform/msgbox/terminal_text.h"

namespace dataserver::catalog {
namespace {

using namespace brenvox;

// Turns fixture text into tables, indexes and rows, line by line, inside one write transaction
// that load_fixture opens and ends. FixtureReader holds the table being described: column and key
// lines only collect its definition, and the first row or index, the next table line or the end of
// the text creates it. From then on table_id_ is set, and each row is split, checked field by
// field against the column types and inserted in the form the backend's dialect wants. The error
// pointer must not be null, since messages are written straight through it.
constexpr const char* kNullField = "\\N";

struct TypeName {
  const char* word;
  unsigned dal_type;
  int arguments;  // 0 none, 1 length, 2 precision and scale
};

constexpr TypeName kTypeNames[] = {
    {"boolean", DAL_BOOLEAN, 0}, {"smallint", DAL_SMALLINT, 0},     {"integer", DAL_INTEGER, 0},
    {"int8", DAL_INT8, 0},       {"tinyint", DAL_TINYINT, 0},       {"smallfloat", DAL_SMALLFLOAT, 0},
    {"float", DAL_FLOAT, 0},     {"date", DAL_DATE, 0},             {"time", DAL_TIME, 0},
    {"timestamp", DAL_TIMESTAMP, 0}, {"char", DAL_CHAR, 1},         {"varchar", DAL_VARCHAR, 1},
    {"decimal", DAL_DECIMAL, 2}, {"money", DAL_MONEY, 2},       {"longchar", DAL_LONGCHAR, 0},
    {"longbin", DAL_LONGBIN, 0},
};

std::string lower(std::string s) { return backend_name(s); }

// Takes the whole text or nothing: "12x", "+5", an empty text and a number beyond 64 bits give
// nullopt, while "-7" gives -7.
std::optional<std::int64_t> parse_integer(std::string_view text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return v;
}

// "integer", "char(20)", "decimal(10,2)".
TypeWord parse_type(const std::string& word) {
  // Zero is the answer for a word that is no type, and add_column turns it into an error. The word
  // was read up to a blank, so "decimal(10, 2)" arrives as "decimal(10," and fails the test for
  // the closing parenthesis.
  const std::size_t open = word.find('(');
  const std::string name = lower(word.substr(0, open));
  for (const TypeName& t : kTypeNames) {
    if (name != t.word) continue;
    std::int64_t length = 0, scale = 0;
    if (t.arguments == 0) return open == std::string::npos ? make_type_word(t.dal_type, 0, 0) : 0;
    if (open == std::string::npos || word.back() != ')') return 0;
    const std::string inside = word.substr(open + 1, word.size() - open - 2);
    const std::size_t comma = inside.find(',');
    const auto n = parse_integer(std::string_view(inside).substr(0, comma));
    // A missing scale counts as 0, so "decimal(10)" means "decimal(10,0)".
    const auto s = comma == std::string::npos ? std::optional<std::int64_t>(0)
                                              : parse_integer(std::string_view(inside).substr(comma + 1));
    if (!n || !s || (t.arguments == 1 && comma != std::string::npos)) return 0;
    length = *n;
    scale = *s;
    return make_type_word(t.dal_type, length, scale);
  }
  return 0;
}

bool digits_at(std::string_view t, std::size_t at, std::size_t n) {
  if (at + n > t.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

bool valid_date(std::string_view t) {
  return t.size() == 10 && digits_at(t, 0, 4) && t[4] == '-' && digits_at(t, 5, 2) && t[7] == '-' &&
         digits_at(t, 8, 2);
}

bool valid_time(std::string_view t) {
  const bool base = t.size() >= 8 && digits_at(t, 0, 2) && t[2] == ':' && digits_at(t, 3, 2) && t[5] == ':' &&
                    digits_at(t, 6, 2);
  // After the seconds only a point and two digits may follow: "13:05:00" and "13:05:00.25" pass,
  // "13:05:00.2" does not.
  return base && (t.size() == 8 || (t.size() == 11 && t[8] == '.' && digits_at(t, 9, 2)));
}

// "-12.5" into a count of 10^-scale units within the column's precision.
std::optional<std::int64_t> parse_scaled(std::string_view text, TypeWord type) {
  const unsigned scale = type_scale(type);
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Digits are required before the point, so ".5" and "-" are refused while "12." passes. A
  // fraction longer than the scale is refused, not rounded, which also keeps the padding count
  // below from going under 0.
  if (whole.empty() || !digits_at(whole, 0, whole.size()) || !digits_at(fraction, 0, fraction.size()) ||
      fraction.size() > scale)
    return std::nullopt;
  // With scale 2, "-12.5" gives the digits "125", padded to "1250", and so the result -1250.
  std::string digits(whole);
  digits += fraction;
  digits.append(scale - fraction.size(), '0');
  // Leading zeros do not count against the precision. A type length of 5 allows 5 * 2 - 1 = 9
  // digits, so at scale 2 the value 1234567.89 fits and 12345678.90 does not.
  const std::size_t first = digits.find_first_not_of('0');
  const std::size_t significant = first == std::string::npos ? 0 : digits.size() - first;
  if (significant > type_length(type) * 2 - 1) return std::nullopt;
  const auto v = parse_integer(digits);
  if (!v) return std::nullopt;
  // The digits were parsed without their sign, so the value is at least 0 and negating it cannot
  // overflow.
  return negative ? -*v : *v;
}

// A count of 10^-scale units as the decimal text of its true value.
std::string decimal_text(std::int64_t units, unsigned scale) {
  // Negating as unsigned keeps the smallest 64-bit value exact, where a signed negation would
  // overflow.
  const std::uint64_t magnitude = units < 0 ? -static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string digits = std::to_string(magnitude);
  // Zeros in front leave one digit before the point: -5 units at scale 2 become "005", then
  // "0.05", then "-0.05".
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, ".");
  return (units < 0 ? "-" : "") + digits;
}

// Binds one fixture field as the column's backend value; false when the
// text is not a value of the column's type.
bool bind_field(store::Statement& s, int index, const TableColumn& c, const std::string& field,
                const SqlDialect& dialect) {
  // Tested before the type, so the NULL mark works whatever the column's type is; a NOT NULL
  // column makes it a bad value.
  if (field == kNullField) {
    s.bind_null(index);
    return c.nulls_ok;
  }
  switch (type_storage(c.type)) {
    case SC_BOOLEAN:
      if (field != "true" && field != "false") return false;
      s.bind(index, std::int64_t{field == "true"});
      return true;
    case SC_SIGNED:
    case SC_UNSIGNED: {
      const auto v = parse_integer(field);
      if (v) s.bind(index, *v);
      return v.has_value();
    }
    case SC_FLOAT: {
      char* end = nullptr;
      const double v = std::strtod(field.c_str(), &end);
      // strtod stops at the first character it cannot use, so a rest such as the "x" of "1.5x"
      // means a bad value. An empty text needs its own test because it also ends at the
      // terminator.
      if (field.empty() || *end != '\0') return false;
      s.bind_double(index, v);
      return true;
    }
    case SC_DECIMAL:
    case SC_MONEY: {
      // Long decimals are held as a string of digits, not as a 64-bit integer, and are bound as a
      // binary key or as decimal text, depending on the dialect.
      if (is_long_decimal(c.type)) {
        const unsigned scale = type_scale(c.type);
        const std::size_t point = field.find('.');
        const std::size_t fraction = point == std::string::npos ? 0 : field.size() - point - 1;
        const auto count = fraction <= scale ? count_of_text(field, scale) : std::nullopt;
        if (!count || count->digits.size() > type_length(c.type) * 2 - 1) return false;
        if (!dialect.long_decimal_keys()) {
          s.bind(index, count_text(*count, scale));
          return true;
        }
        const std::string key = decimal_key(*count);
        s.bind_blob(index, std::span(reinterpret_cast<const std::uint8_t*>(key.data()), key.size()));
        return true;
      }
      const auto v = parse_scaled(field, c.type);
      if (!v) return false;
      // At scale 2, 12.50 is bound as the integer 1250 or as the text "12.50".
      if (dialect.scaled_decimals()) s.bind(index, *v);
      else s.bind(index, decimal_text(*v, type_scale(c.type)));
      return true;
    }
    case SC_DATE:
      // Binding before checking makes no difference here and below: on false, add_row gives up
      // before the statement runs.
      s.bind(index, field);
      return valid_date(field);
    case SC_TIME:
      s.bind(index, field);
      return valid_time(field);
    case SC_TIMESTAMP:
      s.bind(index, field);
      // The size test keeps position 10, where the blank must be, and the time from position 11 on
      // in range.
      return field.size() > 11 && valid_date(std::string_view(field).substr(0, 10)) && field[10] == ' ' &&
             valid_time(std::string_view(field).substr(11));
    case SC_CHAR:
    case SC_VARCHAR: {
      // The declared length counts the system's one-byte characters.
      std::string text = field;
      // A CHAR value loses its trailing blanks before its length is measured. One of blanks alone
      // becomes empty, because npos + 1 wraps to 0.
      if (type_storage(c.type) == SC_CHAR) text.erase(text.find_last_not_of(' ') + 1);
      s.bind(index, text);
      return terminal_input_to_cp1252(text).size() <= type_logical_length(c.type);
    }
    case SC_LONGCHAR:
      s.bind(index, field);
      return true;
    default:
      return false;
  }
}

// Empty fields are kept: "a||b" gives three fields, and an empty text gives one empty field. A bar
// has no escape, so a value cannot contain one.
std::vector<std::string> split_fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t bar; (bar = text.find('|', from)) != std::string::npos; from = bar + 1)
    fields.push_back(text.substr(from, bar - from));
  fields.push_back(text.substr(from));
  return fields;
}

class FixtureReader {
 public:
  FixtureReader(store::Connection* db, std::string* error) : db_(db), error_(error) {}

  bool line(const std::string& text) {
    std::istringstream in(text);
    std::string verb;
    in >> verb;
    if (verb.empty() || verb[0] == '#') return true;
    if (verb == "table") return start_table(in);
    if (!table_) return fail("\"" + verb + "\" before any table");
    if (verb == "column") return add_column(in);
    if (verb == "key") return (in >> table_->primary_key) || fail("key without a column");
    if (verb == "index") return add_index(in);
    if (verb == "row") {
      // The verb is the line's first word, so the first "row" found is the verb even on an
      // indented line. Values are cut from the raw text, not read from the stream, so that their
      // blanks survive. A bare "row" gives one empty field.
      const std::size_t values = text.find("row") + 4;  // past "row" and its one blank
      return add_row(values <= text.size() ? text.substr(values) : std::string());
    }
    return fail("unknown statement \"" + verb + "\"");
  }

  bool finish() { return create_pending(); }

 private:
  bool fail(const std::string& why) {
    *error_ = why;
    return false;
  }

  bool start_table(std::istringstream& in) {
    // The previous table must be created before table_ is overwritten, or a table without rows
    // would be lost.
    if (!create_pending()) return false;
    TableDefinition t;
    std::string word;
    if (!(in >> t.name)) return fail("table without a name");
    if (in >> word) {
      if (word != "owner" || !(in >> t.owner)) return fail("expected \"owner USER\" after the table name");
    }
    table_ = t;
    table_id_.reset();
    return true;
  }

  bool add_column(std::istringstream& in) {
    // Once the table exists, a further column would be missing from it. An index line creates the
    // table too, so it also closes the column list.
    if (table_id_) return fail("columns after rows");
    TableColumn c;
    std::string type, rest;
    if (!(in >> c.name >> type)) return fail("column without a name and type");
    c.type = parse_type(type);
    if (c.type == 0) return fail("unknown type \"" + type + "\"");
    std::getline(in, rest);
    if (lower(rest).find("not null") != std::string::npos) c.nulls_ok = false;
    // Numbers start at 1, which leaves 0 free to mean "not found" in add_index.
    c.number = static_cast<std::uint16_t>(table_->columns.size() + 1);
    table_->columns.push_back(c);
    return true;
  }

  // "index NAME COLUMN..." indexes the table on its columns, in order.
  bool add_index(std::istringstream& in) {
    if (!create_pending()) return false;
    IndexDefinition index;
    index.table = *table_id_;
    const auto owner = owner_id(db_, table_->owner);
    if (!owner) return fail("index of a table with an unknown owner");
    index.owner = *owner;
    if (!(in >> index.name)) return fail("index without a name");
    for (std::string column; in >> column;) {
      std::uint16_t number = 0;
      for (const TableColumn& c : table_->columns)
        if (lower(c.name) == lower(column)) number = c.number;
      if (number == 0) return fail("index on an unknown column \"" + column + "\"");
      index.columns.push_back(number);
    }
    if (index.columns.empty()) return fail("index without columns");
    return create_index(db_, index, error_).has_value();
  }

  // The table is created when its first row or the next table comes.
  bool create_pending() {
    // Does nothing without a table or when the table already has its id, so it can be called
    // before each step that needs the table.
    if (!table_ || table_id_) return true;
    table_id_ = create_table(db_, *table_, error_);
    return table_id_.has_value();
  }

  bool add_row(const std::string& text) {
    if (!create_pending()) return false;
    const std::vector<std::string> fields = split_fields(text);
    if (fields.size() != table_->columns.size()) return fail("row with " + std::to_string(fields.size()) +
                                                            " values for " + std::to_string(table_->columns.size()) +
                                                            " columns");
    // Columns are named: a backend may keep a row identifier column of its own.
    const SqlDialect& dialect = dialect_of(*db_);
    std::string columns, marks;
    for (std::size_t i = 0; i < table_->columns.size(); ++i) {
      const TableColumn& c = table_->columns[i];
      columns += (i ? ", " : "") + quoted_backend_name(c.name);
      marks += (i ? ", " : "") + dialect.parameter(i + 1, c.type);
    }
    auto s =
        db_->prepare("INSERT INTO " + quoted_backend_name(table_->name) + "(" + columns + ") VALUES(" + marks + ")");
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (!bind_field(*s, static_cast<int>(i + 1), table_->columns[i], fields[i], dialect))
        return fail("bad value \"" + fields[i] + "\" for column " + table_->columns[i].name);
    return s->step() == store::Step::done || fail(db_->last_error());
  }

  store::Connection* db_;
  std::string* error_;
  std::optional<TableDefinition> table_;
  std::optional<std::uint32_t> table_id_;
};

}  // namespace

bool load_fixture(store::Connection* db, const std::string& text, std::string* error) {
  if (!db->begin_write(error)) return false;
  FixtureReader reader(db, error);
  std::istringstream in(text);
  std::string line;
  bool ok = true;
  for (int number = 1; ok && std::getline(in, line); ++number) {
    // Files with CRLF line ends leave a carriage return that would otherwise become part of a
    // row's last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ok = reader.line(line);
    if (!ok) *error = "line " + std::to_string(number) + ": " + *error;
  }
  ok = ok && reader.finish();
  // The rollback gets a string of its own, so that the message about the failing line survives.
  std::string ignored;
  if (!ok) {
    db->rollback(&ignored);
    return false;
  }
  return db->commit(error);
}

}  // namespace dataserver::catalog
