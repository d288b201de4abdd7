// Value trees into SQL expressions: columns, bound literals, operators,
// conversions, lists and sub-queries, with DAL's rules for exact decimals
// (brought to a common scale), date and time arithmetic and LIKE's
// wildcards, spelled by the dialect.
#include <algorithm>
#include <string>

#include "dataserver/query/collating_sequences.h"
#include "dataserver/query/literal_values.h"
#include "dataserver/query/session_conversions.h"
#include "dataserver/query/text_cuts.h"
#include "dataserver/query/translation_parts.h"
#include "dataserver/query/unicode_conversions.h"
#include "dataserver/store/column_storage.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "dataserver/store/sql_quoting.h"
#include "dataserver/store/value_functions.h"
#include "engine/base/error_codes.h"
#include "engine/values/calculation.h"
#include "engine/values/conversion.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::query {
namespace {

using namespace brenvox;
using store::kPadFunction;
using store::kQuotientFunction;
using store::kRemainderFunction;

constexpr TypeWord kBooleanType = 0x100B;

// Operator groups and codes of operator words.
enum OperatorGroup : unsigned { kSign = 0, kArithmetic = 1, kComparison = 2, kLogic = 3, kBits = 4, kQuantified = 5 };
enum ComparisonCode : unsigned {
  kGreater = 1, kLess = 2, kEqual = 3, kLeftOuter = 4, kRightOuter = 5, kFullOuter = 6,
  kBetween = 7, kLike = 8, kIsNull = 9, kExists = 10,
};
enum ArithmeticCode : unsigned { kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kRemainder = 5, kNegate = 6 };
enum LogicCode : unsigned { kOr = 1, kAnd = 2, kNot = 4 };
enum BitCode : unsigned { kBitOr = 1, kBitAnd = 2, kBitXor = 3, kBitNot = 4 };
constexpr OperatorWord kNegationBit = 1u << 23, kAnyBit = 1u << 24;

unsigned op_group(OperatorWord w) { return (w >> 19) & 0xF; }
unsigned op_code(OperatorWord w) { return w >> 27; }

bool is_integer(TypeWord t) { return type_storage(t) == SC_SIGNED || type_storage(t) == SC_UNSIGNED || type_storage(t) == SC_BOOLEAN; }
bool is_float(TypeWord t) { return type_storage(t) == SC_FLOAT; }
bool is_text(TypeWord t) { return type_storage(t) == SC_CHAR || type_storage(t) == SC_VARCHAR; }
bool is_binary(TypeWord t) { return type_storage(t) == SC_BINARY || type_storage(t) == SC_VARBINARY; }
bool is_datetime(TypeWord t) {
  return type_storage(t) == SC_DATE || type_storage(t) == SC_TIME || type_storage(t) == SC_TIMESTAMP;
}

// What this backend cannot do with DAL's result.
Refused unsupported(const SqlDialect& d, const std::string& what) {
  return Refused{err::kNotImplemented, what + " is not supported on " + d.backend_name()};
}

// The storage code of the value that a conversion to TIMESTAMP takes, or
// 0 when the node is no such conversion.
unsigned timestamp_source(const OptimizerNode& n) {
  if (n.kind != ValueKind::conversion || type_storage(n.type) != SC_TIMESTAMP || n.operands.size() != 1 ||
      !n.operands[0])
    return 0;
  return type_storage(n.operands[0]->type);
}

// A text operand as DAL holds it: the store keeps CHAR without its
// trailing blanks, so they are put back.
std::string padded_text(const SqlDialect& d, const SqlValue& v) {
  if (type_storage(v.type) != SC_CHAR) return v.sql;
  return d.padded(v.sql, type_length(v.type));
}

// A text without its trailing blanks ("rtrim" in every dialect).
std::string without_trailing_blanks(const std::string& sql) { return "rtrim(" + sql + ")"; }

bool literal_bounds_descending(const OptimizerNode& low, const OptimizerNode& high) {
  return low.kind == ValueKind::literal && !low.is_null && high.kind == ValueKind::literal && !high.is_null &&
         value_compare(low.type, low.value.data(), high.type, high.value.data(), nullptr) > 0;
}

// A search condition's LIKE takes SQL's wildcards "%" and "_" as DAL's "*"
// and "?" (the optimizer turns them so when it runs; this holds without it).
std::string with_dal_wildcards(std::string pattern) {
  std::replace(pattern.begin(), pattern.end(), '%', '*');
  std::replace(pattern.begin(), pattern.end(), '_', '?');
  return pattern;
}
std::string dal_wildcards_sql(const std::string& sql) {
  return "replace(replace(" + sql + ", '%', '*'), '_', '?')";
}

// Whether values of the type are long decimals the dialect keeps as keys.
bool keyed(const SqlDialect& d, TypeWord t) { return d.long_decimal_keys() && is_long_decimal(t); }

// The value as a float, decimals at their true size.
std::string as_real(const SqlDialect& d, const SqlValue& v) {
  if (keyed(d, v.type)) return d.long_as_real(v.sql, stored_scale(v.type));
  if (is_exact_decimal(v.type)) return d.decimal_as_real(v.sql, stored_scale(v.type));
  return v.sql;
}

// The value as an exact one at the scale; as a key when key is set.
std::string as_scaled(const SqlDialect& d, const SqlValue& v, unsigned scale, bool key = false) {
  const unsigned from = stored_scale(v.type);
  const int shift = is_float(v.type) ? static_cast<int>(scale) : static_cast<int>(scale) - static_cast<int>(from);
  if (is_float(v.type)) return d.real_as_decimal(v.sql, scale, type_length(v.type), key);
  if (key) {
    // A keyed column compared as it is stays open to its index.
    if (keyed(d, v.type) && shift == 0) return v.sql;
    return d.long_decimal(v.sql, shift);
  }
  if (keyed(d, v.type)) return d.long_as_count(d.long_decimal(v.sql, shift));
  return d.decimal_at_scale(v.sql, from, scale);
}

// Decimal arithmetic where an operand or the result is kept as a key: on
// keys throughout, exact at any length.
SqlValue keyed_arithmetic(const SqlDialect& d, unsigned op, const SqlValue& a, const SqlValue& b, TypeWord rt) {
  using LongOp = SqlDialect::LongOp;
  const unsigned rs = stored_scale(rt), sa = stored_scale(a.type), sb = stored_scale(b.type);
  std::string sql;
  switch (op) {
    case kMultiply: {
      sql = d.long_arithmetic(LongOp::multiply, as_scaled(d, a, sa, true), as_scaled(d, b, sb, true));
      if (rs != sa + sb) sql = d.long_decimal(sql, static_cast<int>(rs) - static_cast<int>(sa + sb));
      break;
    }
    case kDivide: {
      // a / b at the result's scale: a is raised by rs + sb - sa digits first.
      const int shift = static_cast<int>(rs + sb) - static_cast<int>(sa);
      const unsigned top = shift >= 0 ? sa + static_cast<unsigned>(shift) : sa;
      const unsigned bottom = shift >= 0 ? sb : sb + static_cast<unsigned>(-shift);
      sql = d.long_arithmetic(LongOp::quotient, as_scaled(d, a, top, true), as_scaled(d, b, bottom, true));
      break;
    }
    default: {
      const LongOp l = op == kAdd ? LongOp::add : op == kSubtract ? LongOp::subtract : LongOp::remainder;
      sql = d.long_arithmetic(l, as_scaled(d, a, rs, true), as_scaled(d, b, rs, true));
      break;
    }
  }
  if (!keyed(d, rt)) sql = d.long_as_count(sql);
  return {sql, rt};
}

// Both sides of a comparison on one footing: texts without a VARCHAR's
// trailing blanks, decimals at the larger scale, against a float as reals.
void align(const SqlDialect& d, SqlValue& a, SqlValue& b) {
  a.sql = compared_value(a.sql, a.type);
  b.sql = compared_value(b.sql, b.type);
  const bool da = is_exact_decimal(a.type), db = is_exact_decimal(b.type);
  if (!da && !db) return;
  if (is_float(a.type) || is_float(b.type)) {
    a.sql = as_real(d, a);
    b.sql = as_real(d, b);
    return;
  }
  const unsigned scale = std::max(stored_scale(a.type), stored_scale(b.type));
  const bool key = keyed(d, a.type) || keyed(d, b.type);
  a.sql = as_scaled(d, a, scale, key);
  b.sql = as_scaled(d, b, scale, key);
}

CastClass cast_class(TypeWord t) {
  if (is_integer(t)) return CastClass::integer;
  if (is_float(t)) return CastClass::real;
  switch (type_storage(t)) {
    case SC_CHAR:
    case SC_VARCHAR:
    case SC_LONGCHAR: return CastClass::text;
    case SC_BINARY:
    case SC_VARBINARY:
    case SC_LONGBIN: return CastClass::blob;
    default: return CastClass::other;
  }
}

// A plain cast, refused where this backend's cast breaks DAL's rule.
std::string cast(const SqlDialect& d, const SqlValue& v, CastClass to, TypeWord target) {
  if (auto sql = d.cast(v.sql, to, cast_class(v.type))) return *sql;
  throw unsupported(d, "a conversion from type " + std::to_string(v.type) + " to type " + std::to_string(target));
}

const char* comparison_sql(unsigned code, bool negated) {
  switch (code) {
    case kGreater: return negated ? "<=" : ">";
    case kLess: return negated ? ">=" : "<";
    case kEqual:
    case kLeftOuter:
    case kRightOuter:
    case kFullOuter: return negated ? "<>" : "=";
    default: return nullptr;
  }
}

// A value converted to another type, by DAL's conversion rules where
// they differ from a plain cast.
SqlValue converted(const SqlDialect& d, SqlValue v, TypeWord to) {
  if (auto unicode = unicode_converted(d, v, to)) return *unicode;
  if (auto cut = text_cut(d, v, to)) return *cut;
  // An unsized DECIMAL or MONEY target takes the size and scale the
  // value library gives a value of the operand's type.
  if (is_exact_decimal(to) && (type_length(to) == 0 || type_scale(to) == kScaleUndeclared))
    to = conversion_target_type(to, v.type, true, nullptr);
  // A text read as DECIMAL or MONEY takes the separators and currency of
  // the session's number format: only a conversion the request's formats
  // reach is written (Translation::session_converted).
  if (is_exact_decimal(to) && is_text(v.type))
    throw Refused{err::kNotImplemented, "a text converted to DECIMAL or MONEY on the dataserver"};
  if (is_exact_decimal(to)) return {as_scaled(d, v, stored_scale(to), keyed(d, to)), to};
  // A text becomes a number only when it is wholly one: a cast would read
  // the digits '12abc' starts with, or refuse '2,5'.
  if ((is_integer(to) || is_float(to)) && is_text(v.type)) {
    if (auto sql = d.text_number(v.sql, to)) return {*sql, to};
    throw unsupported(d, "a conversion from type " + std::to_string(v.type) + " to type " + std::to_string(to));
  }
  // Dates and times are kept as the backend's own values, whose casts to
  // a number are no day numbers or seconds.
  if ((is_integer(to) || is_float(to)) && is_datetime(v.type) && type_storage(to) != SC_BOOLEAN) {
    if (auto sql = d.datetime_number(v.sql, type_storage(v.type), is_float(to))) return {*sql, to};
    throw unsupported(d, "a conversion from type " + std::to_string(v.type) + " to type " + std::to_string(to));
  }
  if (is_integer(to)) {
    if (keyed(d, v.type)) return {d.long_as_count(d.long_decimal(v.sql, -static_cast<int>(stored_scale(v.type)))), to};
    if (is_exact_decimal(v.type)) return {d.decimal_as_integer(v.sql, stored_scale(v.type)), to};
    return {cast(d, v, CastClass::integer, to), to};
  }
  if (is_float(to)) return {is_exact_decimal(v.type) ? as_real(d, v) : cast(d, v, CastClass::real, to), to};
  if (type_storage(to) == type_storage(v.type)) return {v.sql, to};
  const unsigned code = type_storage(to);
  // A CHAR is filled as the session's number justification and fill say:
  // likewise only where the request's formats reach.
  if (code == SC_CHAR && is_float(v.type)) throw Refused{err::kNotImplemented, "a FLOAT converted to CHAR"};
  if (code == SC_VARCHAR && is_float(v.type)) {
    const unsigned width = type_length(v.type);
    if (width != 4 && width != 8) throw Refused{err::kIllegalTypeInConversion, "a FLOAT of " + std::to_string(width) + " bytes"};
    return {d.float_text(v.sql, width), to};
  }
  if ((code == SC_CHAR || code == SC_VARCHAR) &&
      (is_integer(v.type) || type_storage(v.type) == SC_CHAR || type_storage(v.type) == SC_VARCHAR))
    return {cast(d, v, CastClass::text, to), to};
  const unsigned from = type_storage(v.type);
  // A date or time as text (a LIKE on it compares that text).
  if (code == SC_VARCHAR && (from == SC_DATE || from == SC_TIME || from == SC_TIMESTAMP))
    return {d.datetime_text(v.sql, from), to};
  // Short texts and binaries become long ones of the same bytes.
  if (code == SC_LONGCHAR && (from == SC_CHAR || from == SC_VARCHAR)) return {cast(d, v, CastClass::text, to), to};
  if (code == SC_LONGBIN && (from == SC_BINARY || from == SC_VARBINARY)) return {cast(d, v, CastClass::blob, to), to};
  throw Refused{err::kNotImplemented, "a conversion to type " + std::to_string(to)};
}

}  // namespace

SqlValue Translation::session_converted(SqlValue v, TypeWord to) {
  // An unsized target takes its size as the value library gives it.
  if ((is_exact_decimal(to) && (type_length(to) == 0 || type_scale(to) == kScaleUndeclared)) ||
      (type_storage(to) != SC_SIGNED && type_storage(to) != SC_UNSIGNED && type_length(to) == 0))
    to = conversion_target_type(to, v.type, true, nullptr);
  const wire::SessionFormats* formats = current_session_formats();
  const std::string what = type_storage(v.type) == SC_FLOAT       ? "a FLOAT converted to CHAR"
                           : type_storage(v.type) == SC_TIMESTAMP ? "a TIMESTAMP converted to an integer"
                                                                  : "a text converted to DECIMAL or MONEY";
  // SQL the backend keeps is read by sessions of any format: it reads the
  // formats of the session running it.
  if (kept_by_backend()) {
    if (auto sql = dialect_.kept_session_conversion(v.sql, v.type, to)) return {*sql, to};
    throw unsupported(dialect_, what);
  }
  if (!formats) throw Refused{err::kNotImplemented, what + " without the session's formats"};
  // The SQL holds this request's formats: another request must not reuse it.
  shaped_by_values();
  if (auto sql = dialect_.session_conversion(v.sql, v.type, to, *formats)) return {*sql, to};
  throw unsupported(dialect_, what);
}

SqlValue Translation::conversion(SqlValue v, TypeWord to) {
  if (follows_session(v.type, to)) return session_converted(std::move(v), to);
  return converted(dialect_, std::move(v), to);
}

unsigned stored_scale(TypeWord type) {
  if (!is_exact_decimal(type)) return 0;
  const unsigned s = type_scale(type);
  return s == kScaleUndeclared ? 0 : s;
}

std::string Translation::bind(BoundValue value, TypeWord type) {
  if (literals_ == Literals::inline_sql) {
    std::optional<std::string> literal = sql_literal(value, dialect_);
    if (!literal) throw Refused{err::kNotImplemented, "a literal the backend cannot keep in its own SQL"};
    return dialect_.typed_literal(*literal, type);
  }
  parameters_.push_back(std::move(value));
  return last_parameter_sql(type);
}

std::optional<std::string> Translation::bind_stored(TypeWord type, std::span<const std::uint8_t> data) {
  // Read in place as the next parameter: most rows' values are.
  BoundValue& v = parameters_.emplace_back();
  if (!read_backend_value(type, data, v)) {
    parameters_.pop_back();
    return std::nullopt;
  }
  to_dialect_form(v, type, dialect_);
  if (literals_ == Literals::bound) return last_parameter_sql(type);
  BoundValue literal = std::move(v);
  parameters_.pop_back();
  return bind(std::move(literal), type);
}

std::vector<const OptimizerNode*> Translation::parameter_sources() const {
  std::vector<const OptimizerNode*> sources = sources_;
  sources.resize(parameters_.size(), nullptr);
  return sources;
}

void Translation::bound_from(const OptimizerNode& literal) {
  if (literals_ != Literals::bound || parameters_.empty()) return;
  sources_.resize(parameters_.size(), nullptr);
  sources_.back() = &literal;
}

std::string Translation::last_parameter_sql(TypeWord type) const {
  return parameters_only_ ? std::string() : dialect_.parameter(parameters_.size(), type);
}

const catalog::CatalogTable& Translation::table(const BlockFrame& frame, std::uint16_t base) {
  if (base >= frame.holder->tables.size()) throw Refused{err::kRecordInconsistent, "base table " + std::to_string(base)};
  return relation(frame.holder->tables[base]);
}

const catalog::CatalogTable& Translation::relation(const TableReference& ref) {
  const catalog::CatalogTable& table = target(ref);
  if (std::find(tables_.begin(), tables_.end(), ref.table) == tables_.end()) tables_.push_back(ref.table);
  return table;
}

const catalog::CatalogTable& Translation::target(const TableReference& ref) {
  if (ref.database != database_) throw Refused{err::kNotImplemented, "a table of another database"};
  const std::uint32_t kind = wire::key_kind(ref.table);
  if (kind != wire::OK_TABLE && kind != wire::OK_VIEW) throw Refused{err::kRecordInconsistent, "a base table that is no table"};
  const catalog::CatalogTable* table = cache_.find_relation(db_, ref.table);
  if (!table) throw Refused{err::kRecordInconsistent, "unknown table " + std::to_string(ref.table)};
  return *table;
}

std::string Translation::alias(unsigned level, std::uint16_t base) const {
  return "b" + std::to_string(level) + "t" + std::to_string(base);
}

std::vector<std::string> Translation::collated_order(const std::string& sql, ObjectKey sequence) {
  // The sequence's table is read from the catalog's variables, which a
  // kept translation would not see change.
  shaped_by_values();
  const Refused unknown{err::kRecordInconsistent, "an unknown collating sequence " + std::to_string(sequence)};
  if (wire::key_kind(sequence) != wire::OK_VARIABLE) throw unknown;
  if (dialect_.registered_collations()) {
    const auto name = collating_sequence_collation(db_, wire::key_id(sequence));
    if (!name) throw unknown;
    return {sql + " COLLATE " + sql_identifier(*name)};
  }
  const auto keys = collating_sequence_keys(db_, wire::key_id(sequence));
  if (!keys) throw unknown;
  const auto text = [](const std::string& s) { return BoundValue{BoundValue::Kind::text, 0, 0, s}; };
  const TypeWord type = make_type_word(DAL_VARCHAR, keys->from.size(), 0);
  const std::string from = bind(text(keys->from), type);
  std::vector<std::string> order;
  for (const std::string* to : {&keys->weights, &keys->ranks}) {
    if (to->empty()) continue;
    const auto key = dialect_.mapped_characters(sql, from, bind(text(*to), type));
    if (!key) throw unsupported(dialect_, "a sort by a collating sequence");
    order.push_back(*key);
  }
  return order;
}

std::string Translation::derived_alias() { return "d" + std::to_string(++derived_count_); }

SqlValue Translation::column(const BlockFrame& f, std::uint16_t table, std::uint16_t number, TypeWord type,
                             bool cut) {
  const std::uint32_t key = column_key(table, number);
  if (const auto it = f.computed.find(key); it != f.computed.end()) return it->second;
  if (f.reads_groups)
    if (const auto it = f.grouped.find(key); it != f.grouped.end()) return it->second;
  // A derived table passes its own computed columns (aggregates) on by their slots.
  // The client may read one at another size of its kind (SUM widens a
  // SMALLINT to INTEGER): the value then takes that type, as a stored
  // column's does, so that the row is laid out as the client expects.
  if (const auto it = f.exposed.find(key); it != f.exposed.end()) {
    const SqlValue& v = it->second;
    if (type == 0 || type == v.type || type_storage(type) != type_storage(v.type)) return v;
    if (!cut && text_cut(dialect_, v, type)) return {v.sql, type};
    return converted(dialect_, v, type);
  }
  if (table == kComputedTable) throw Refused{err::kRecordInconsistent, "unknown computed column " + std::to_string(number)};
  const catalog::CatalogTable& t = this->table(f, table);
  if (number < 1 || number > t.columns.size()) throw Refused{err::kRecordInconsistent, "unknown column " + std::to_string(number)};
  const catalog::TableColumn& c = t.columns[number - 1];
  const ColumnRead read{f.holder->tables[table].table, number};
  if (std::find(columns_read_.begin(), columns_read_.end(), read) == columns_read_.end()) columns_read_.push_back(read);
  SqlValue v{alias(f.level, table) + "." + catalog::quoted_backend_name(c.name), c.type};
  if (!type || type == c.type) return v;
  // The client types a column compared with a decimal of another scale or
  // length as that decimal; where the store keeps the column's own form
  // (a count at its scale, or a key), the value is converted to it.
  if (is_exact_decimal(type) && dialect_.scaled_decimals() && is_stored_type(c.type)) return converted(dialect_, v, type);
  // The client reads a text or binary column at a shorter type of its own
  // kind where a query converts it: it is cut as the client cuts it.
  if (cut)
    if (auto shorter = text_cut(dialect_, v, type)) return *shorter;
  return {std::move(v.sql), type};
}

std::string Translation::row_values(const BlockFrame& f, const OptimizerNode& left, const OptimizerNode& right,
                                    const char* comparison) {
  if (left.operands.size() != right.operands.size() || left.operands.empty())
    throw Refused{err::kRecordInconsistent, "lists of different lengths compared"};
  std::string a = "(", b = "(";
  for (std::size_t i = 0; i < left.operands.size(); ++i) {
    if (!left.operands[i] || !right.operands[i]) throw Refused{err::kRecordInconsistent, "a list lacks an element"};
    SqlValue x = value(f, *left.operands[i]), y = value(f, *right.operands[i]);
    align(dialect_, x, y);
    a += (i ? ", " : "") + x.sql;
    b += (i ? ", " : "") + y.sql;
  }
  return a + ") " + comparison + " " + b + ")";
}

std::string Translation::subquery_sql(const BlockFrame& f, const OptimizerNode& query, BlockFrame* inner) {
  if (!query.subquery || !query.subquery->plan) throw Refused{err::kRecordInconsistent, "an empty sub-query"};
  for (const TableReference& r : query.subquery->tables)
    if (r.database != database_) throw Refused{err::kNotImplemented, "a table of another database"};
  return "(" + block_sql(*query.subquery, f.level + 1, *query.subquery->plan, inner) + ")";
}

std::string Translation::comparison(const BlockFrame& f, const OptimizerNode& left, const OptimizerNode& right,
                                    const char* comparison) {
  SqlValue a = value(f, left), b = value(f, right);
  align(dialect_, a, b);
  return a.sql + " " + comparison + " " + b.sql;
}

ListAgainstQuery Translation::list_against_columns(const BlockFrame& f, const OptimizerNode& list,
                                                   const OptimizerNode& query) {
  BlockFrame inner;
  ListAgainstQuery out;
  out.query = subquery_sql(f, query, &inner);
  if (inner.select.size() != list.operands.size())
    throw Refused{err::kRecordInconsistent, "a list compared with a sub-query of another column count"};
  // Each element meets its column on one footing (decimals are stored
  // scaled, so an exact element and an integer column are aligned here).
  for (std::size_t i = 0; i < list.operands.size(); ++i) {
    if (!list.operands[i]) throw Refused{err::kRecordInconsistent, "a list lacks an element"};
    SqlValue x = value(f, *list.operands[i]);
    SqlValue column{"q.c" + std::to_string(i + 1), inner.select[i].type};
    align(dialect_, x, column);
    out.elements += (i ? ", " : "(") + x.sql;
    out.columns += (i ? ", " : "(") + column.sql;
  }
  out.elements += ")";
  out.columns += ")";
  return out;
}

// Comparisons, logic and quantified tests already give the backend's truth.
bool is_predicate(const OptimizerNode& n) {
  if (n.kind != ValueKind::op) return false;
  switch (op_group(n.op)) {
    case kSign: return !n.operands.empty() && n.operands[0] && is_predicate(*n.operands[0]);
    case kComparison:
    case kLogic:
    case kQuantified: return true;
    default: return false;
  }
}

std::string Translation::condition(const BlockFrame& f, const OptimizerNode& n) {
  const std::string sql = value(f, n).sql;
  return is_predicate(n) ? sql : dialect_.truth(sql);
}

std::string Translation::value_array(const OptimizerNode& n, bool compared) {
  const std::uint32_t width = type_length(n.type);
  if (width == 0 || n.value.size() / width < n.count) throw Refused{err::kRecordInconsistent, "a short value array"};
  std::string sql = "(";
  for (std::uint32_t i = 0; i < n.count; ++i) {
    auto v = bind_stored(n.type, std::span(n.value).subspan(std::size_t{i} * width, width));
    if (!v) throw Refused{err::kNotImplemented, "a value list of type " + std::to_string(n.type)};
    sql += (i ? ", " : "") + (compared ? compared_value(*v, n.type) : *v);
  }
  return sql + ")";
}

std::string Translation::compared_list(const BlockFrame& f, const OptimizerNode& n) {
  if (n.kind == ValueKind::subquery) {
    BlockFrame inner;
    const std::string query = subquery_sql(f, n, &inner);
    if (inner.select.size() != 1 || !compared_without_trailing_blanks(inner.select[0].type)) return query;
    return "(SELECT " + compared_value("q.c1", inner.select[0].type) + " FROM " + query + " AS q)";
  }
  if (n.kind == ValueKind::array_literal) return value_array(n, true);
  std::string sql = "(";
  for (std::size_t i = 0; i < n.operands.size(); ++i) {
    if (!n.operands[i]) throw Refused{err::kRecordInconsistent, "a list lacks an element"};
    const SqlValue v = value(f, *n.operands[i]);
    sql += (i ? ", " : "") + compared_value(v.sql, v.type);
  }
  return sql + ")";
}

SqlValue Translation::stored_value(const BlockFrame& f, const OptimizerNode& n) {
  // The client reads a column stored into another at that column's type:
  // no conversion of the query's, so the store's own check applies.
  if (n.kind == ValueKind::column) return column(f, n.table_slot, n.column, n.type, false);
  return value(f, n);
}

SqlValue Translation::value(const BlockFrame& f, const OptimizerNode& n) {
  const auto operand_node = [&](std::size_t i) -> const OptimizerNode& {
    if (i >= n.operands.size() || !n.operands[i]) throw Refused{err::kRecordInconsistent, "an operator lacks an operand"};
    return *n.operands[i];
  };
  const auto operand = [&](std::size_t i) { return value(f, operand_node(i)); };
  switch (n.kind) {
    case ValueKind::column:
      return column(f, n.table_slot, n.column, n.type);
    case ValueKind::outer_column: {
      if (n.scope_level >= scopes_.size() || !scopes_[n.scope_level] || n.outer_slot < 0)
        throw Refused{err::kRecordInconsistent, "a correlated reference to no enclosing block"};
      return column(*scopes_[n.scope_level], static_cast<std::uint16_t>(n.outer_slot),
                    static_cast<std::uint16_t>(n.outer_column), n.type);
    }
    case ValueKind::literal: {
      if (n.is_null) {
        std::string sql = bind(BoundValue{}, n.type);
        bound_from(n);
        return {std::move(sql), n.type};
      }
      auto sql = bind_stored(n.type, n.value);
      if (!sql) throw Refused{err::kNotImplemented, "a literal of type " + std::to_string(n.type)};
      bound_from(n);
      return {*sql, n.type};
    }
    case ValueKind::array_literal:
      return {value_array(n, false), n.type};
    case ValueKind::subquery: {
      BlockFrame inner;
      return {subquery_sql(f, n, &inner), n.type};
    }
    case ValueKind::list: {
      std::string sql = "(";
      for (std::size_t i = 0; i < n.operands.size(); ++i) sql += (i ? ", " : "") + operand(i).sql;
      return {sql + ")", n.type};
    }
    case ValueKind::conversion:
      return conversion(operand(0), n.type);
    case ValueKind::op:
      break;
  }
  const OperatorWord w = n.op;
  const bool negated = (w & kNegationBit) != 0;
  switch (op_group(w)) {
    case kSign:
      return operand(0);
    case kArithmetic: {
      if (op_code(w) == kNegate) {
        const SqlValue a = operand(0);
        if (keyed(dialect_, a.type)) return {dialect_.long_negated(a.sql), a.type};
        return {"(-" + a.sql + ")", a.type};
      }
      // The client makes a DATE and a TIME both TIMESTAMPs, the TIME one
      // with no date, whose difference it finds always out of range.
      const unsigned from_a = timestamp_source(operand_node(0)), from_b = timestamp_source(operand_node(1));
      const bool date_and_time = (from_a == SC_DATE && from_b == SC_TIME) || (from_a == SC_TIME && from_b == SC_DATE);
      if (op_code(w) == kSubtract && date_and_time)
        throw Refused{err::kNotImplemented, "the difference of a DATE and a TIME"};
      SqlValue a = operand(0), b = operand(1);
      const TypeWord rt = n.type ? n.type : a.type;
      if (is_text(rt)) {
        if (op_code(w) != kAdd) break;
        // Text "+" joins a CHAR operand with its blanks, as DAL keeps it.
        return {"(" + padded_text(dialect_, a) + " || " + padded_text(dialect_, b) + ")", rt};
      }
      if (is_datetime(a.type)) {
        // A date or time plus a number of days or seconds (the client
        // makes it a 4-byte integer), or two of one type subtracted.
        const unsigned storage = type_storage(a.type);
        if (op_code(w) == kAdd && type_storage(rt) == storage && is_integer(b.type))
          return {dialect_.datetime_sum(a.sql, b.sql, storage), rt};
        if (op_code(w) == kSubtract && type_storage(b.type) == storage && is_integer(rt))
          return {dialect_.datetime_difference(a.sql, b.sql, storage), rt};
        throw Refused{err::kNotImplemented,
                      "arithmetic on type " + std::to_string(a.type) + " with type " + std::to_string(b.type)};
      }
      const char* sign = op_code(w) == kAdd ? " + " : op_code(w) == kSubtract ? " - " : " * ";
      if (op_code(w) < kAdd || op_code(w) > kRemainder) break;
      if (is_exact_decimal(rt)) {
        const SqlDialect& d = dialect_;
        if (keyed(d, rt) || keyed(d, a.type) || keyed(d, b.type)) return keyed_arithmetic(d, op_code(w), a, b, rt);
        const unsigned rs = stored_scale(rt), sa = stored_scale(a.type), sb = stored_scale(b.type);
        if (op_code(w) == kMultiply)
          return {d.decimal_at_scale("(" + as_scaled(d, a, sa) + " * " + as_scaled(d, b, sb) + ")", sa + sb, rs), rt};
        if (op_code(w) == kDivide) return {d.decimal_quotient(as_scaled(d, a, sa), sa, as_scaled(d, b, sb), sb, rs), rt};
        if (op_code(w) == kRemainder) return {d.decimal_remainder(as_scaled(d, a, rs), as_scaled(d, b, rs)), rt};
        return {"(" + as_scaled(d, a, rs) + sign + as_scaled(d, b, rs) + ")", rt};
      }
      // Binary "+" joins the bytes of both, a BINARY's to its full length
      // (the client types no other binary arithmetic).
      if (is_binary(rt) && op_code(w) == kAdd) return {dialect_.joined_bytes(a.sql, b.sql), rt};
      if (!is_integer(rt) && !is_float(rt)) throw Refused{err::kNotImplemented, "arithmetic on type " + std::to_string(rt)};
      const bool real = is_float(rt);
      // DAL has a remainder of integers only.
      if (real && op_code(w) == kRemainder) throw Refused{err::kIllegalTypeInCalculation, "the remainder of floats"};
      const std::string x = real ? as_real(dialect_, a) : a.sql, y = real ? as_real(dialect_, b) : b.sql;
      if (op_code(w) == kRemainder) return {dialect_.remainder(x, y), rt};
      if (op_code(w) == kDivide) return {dialect_.quotient(x, y, real), rt};
      return {"(" + x + sign + y + ")", rt};
    }
    case kComparison: {
      const unsigned code = op_code(w);
      if (const char* cmp = comparison_sql(code, negated)) {
        // Two lists compare as row values, each pair of elements aligned.
        if (operand_node(0).kind == ValueKind::list && operand_node(1).kind == ValueKind::list)
          return {"(" + row_values(f, operand_node(0), operand_node(1), cmp) + ")", kBooleanType};
        if (operand_node(0).kind == ValueKind::list && operand_node(1).kind == ValueKind::subquery) {
          // The sub-query's one row, its columns aligned with the elements.
          const ListAgainstQuery l = list_against_columns(f, operand_node(0), operand_node(1));
          return {"(" + l.elements + " " + cmp + " (SELECT " + l.columns.substr(1, l.columns.size() - 2) + " FROM " +
                      l.query + " AS q))",
                  kBooleanType};
        }
        return {"(" + comparison(f, operand_node(0), operand_node(1), cmp) + ")", kBooleanType};
      }
      if (code == kBetween) {
        // Literal bounds written high to low are taken low to high, as the
        // optimizer takes them.
        const bool swapped = literal_bounds_descending(operand_node(1), operand_node(2));
        if (operand_node(1).kind == ValueKind::literal && operand_node(2).kind == ValueKind::literal)
          shaped_by_values();
        SqlValue a = operand(0), low = operand(swapped ? 2 : 1), high = operand(swapped ? 1 : 2);
        SqlValue a2 = a;
        align(dialect_, a, low);
        align(dialect_, a2, high);
        return {"(" + (negated ? "NOT " : std::string()) + "(" + a.sql + " >= " + low.sql + " AND " + a2.sql + " <= " +
                    high.sql + "))",
                kBooleanType};
      }
      if (code == kLike) {
        // DAL matches a text and its pattern without their trailing
        // blanks, which the store keeps in a VARCHAR.
        const SqlValue a = operand(0);
        const bool value_blanks = type_storage(a.type) == SC_VARCHAR;
        const OptimizerNode& p = operand_node(1);
        if (p.kind == ValueKind::literal) shaped_by_values();
        if (p.kind == ValueKind::literal && !p.is_null) {
          auto v = backend_value(p.type, p.value);
          if (!v || v->kind != BoundValue::Kind::text) throw Refused{err::kNotImplemented, "a LIKE pattern"};
          v->bytes.erase(v->bytes.find_last_not_of(' ') + 1);
          v->bytes = with_dal_wildcards(v->bytes);
          // A pattern that ends in "*" takes the blanks itself, and leaves
          // the column as it is for an index.
          const bool trim_value = value_blanks && (v->bytes.empty() || v->bytes.back() != '*');
          v->bytes = dialect_.like_pattern(v->bytes);
          const std::string pattern = bind(std::move(*v), p.type);
          return {dialect_.like(trim_value ? without_trailing_blanks(a.sql) : a.sql, pattern, negated), kBooleanType};
        }
        const SqlValue b = operand(1);
        const std::string pattern =
            dal_wildcards_sql(type_storage(b.type) == SC_VARCHAR ? without_trailing_blanks(b.sql) : b.sql);
        return {dialect_.like(value_blanks ? without_trailing_blanks(a.sql) : a.sql, dialect_.like_pattern_sql(pattern),
                              negated),
                kBooleanType};
      }
      if (code == kIsNull) return {"(" + operand(0).sql + (negated ? " IS NOT NULL)" : " IS NULL)"), kBooleanType};
      if (code == kExists) return {"(" + std::string(negated ? "NOT " : "") + "EXISTS " + operand(0).sql + ")", kBooleanType};
      break;
    }
    case kLogic:
      if (op_code(w) == kNot) return {"(NOT " + condition(f, operand_node(0)) + ")", kBooleanType};
      if (op_code(w) == kAnd || op_code(w) == kOr)
        return {"(" + condition(f, operand_node(0)) + (op_code(w) == kAnd ? " AND " : " OR ") +
                    condition(f, operand_node(1)) + ")",
                kBooleanType};
      break;
    case kBits: {
      if (op_code(w) == kBitNot) return {"(~" + operand(0).sql + ")", n.type};
      const SqlValue a = operand(0), b = operand(1);
      if (op_code(w) == kBitOr) return {"(" + a.sql + " | " + b.sql + ")", n.type};
      if (op_code(w) == kBitAnd) return {"(" + a.sql + " & " + b.sql + ")", n.type};
      if (op_code(w) == kBitXor) return {"((" + a.sql + " | " + b.sql + ") - (" + a.sql + " & " + b.sql + "))", n.type};
      break;
    }
    case kQuantified: {
      // IN and NOT IN over a value list or a sub-query; other comparisons
      // with ANY or ALL over a sub-query. A list on the left goes through
      // the sub-query's columns one by one, every form alike.
      const bool left_list = operand_node(0).kind == ValueKind::list;
      const OptimizerNode& right = operand_node(1);
      const unsigned code = op_code(w);
      const bool any = (w & kAnyBit) != 0;
      // The client converts a sub-query whose column type differs from the
      // left operand's; the conversion applies to each of its values.
      const bool converted_column = right.kind == ValueKind::conversion && right.operands.size() == 1 &&
                                    right.operands[0] && right.operands[0]->kind == ValueKind::subquery;
      const bool plain_query = right.kind == ValueKind::subquery;
      if (!left_list && code == kEqual &&
          ((any && plain_query) || right.kind == ValueKind::array_literal || right.kind == ValueKind::list)) {
        const SqlValue a = operand(0);
        return {"(" + compared_value(a.sql, a.type) + (negated ? " NOT IN " : " IN ") + compared_list(f, right) + ")",
                kBooleanType};
      }
      const char* cmp = comparison_sql(code, negated);
      const OptimizerNode& query = converted_column ? *right.operands[0] : right;
      if (!cmp || query.kind != ValueKind::subquery) break;
      std::string test;
      std::string sub;
      if (left_list) {
        const ListAgainstQuery l = list_against_columns(f, operand_node(0), query);
        sub = l.query;
        test = l.elements + " " + cmp + " " + l.columns;
      } else {
        SqlValue a = operand(0);
        sub = value(f, query).sql;
        SqlValue item{"q.c1", query.type ? query.type : a.type};
        if (converted_column) item = conversion(std::move(item), right.type);
        align(dialect_, a, item);
        test = a.sql + " " + cmp + " " + item.sql;
      }
      if (any) return {"(EXISTS (SELECT 1 FROM " + sub + " AS q WHERE " + test + "))", kBooleanType};
      // ALL fails on any value it is not known to hold for, NULL included.
      return {"(NOT EXISTS (SELECT 1 FROM " + sub + " AS q WHERE (" + test + ") IS NOT TRUE))", kBooleanType};
    }
    default:
      break;
  }
  throw Refused{err::kNotImplemented, "operator " + std::to_string(w)};
}

}  // namespace dataserver::query
