// UPDATE, DELETE and both INSERT forms written as SQL statements of the
// database's dialect.
#include "dataserver/query/change_translator.h"

#include <algorithm>
#include <map>
#include <optional>
#include <span>

#include "dataserver/catalog/default_catalog.h"
#include "dataserver/catalog/variable_catalog.h"
#include "dataserver/query/insert_plans.h"
#include "dataserver/query/literal_values.h"
#include "dataserver/query/translation_parts.h"
#include "dataserver/store/sql_quoting.h"
#include "engine/base/error_codes.h"
#include "engine/wire/record_codec.h"
#include "engine/wire/row_layout.h"

namespace dataserver::query {
namespace {

using namespace brenvox;

// Writes a client's change statement as one SQL text with its bound parameters, for the dialect in
// use. The public functions lead into translate, which picks a writer by statement type; the
// writers share a Translation that resolves columns and collects parameters in the order they are
// bound. Anything the writers cannot express is thrown as Refused and becomes an error code and
// reason at the boundary. A change limited to the user's own rows also gets a second statement
// that looks for a chosen row of someone else. The read-back of a new row's columns is built
// separately.
constexpr TypeWord kRowIdentifierType = type_word_of(SC_SIGNED, 8);

// Puts ", " between the parts: {"a", "b"} becomes "a, b", and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// The target table alone, where the statement has no WHERE holder.
struct TargetFrame {
  // The frame points into this object or the statement, and the translation's scopes point at the
  // frame. So a TargetFrame must stay in place, uncopied, for as long as expressions are
  // translated with it.
  TargetFrame(Translation& t, const TableReference& target, const ExprHolder* where) {
    own.tables.push_back(target);
    frame.holder = where ? where : &own;
    // The code below takes table slot 0 for the target; a condition whose first table is another
    // one would be resolved against the wrong columns.
    if (frame.holder->tables.empty() || frame.holder->tables.front().table != target.table)
      throw Refused{err::kRecordInconsistent, "the condition reads another table than the target"};
    t.scopes().assign(1, &frame);
  }
  ExprHolder own;
  BlockFrame frame;
};

// The conditions of a WHERE's plan over the target table: filters over a
// scan of it, or over an index leaf that reads it by row identifier (the
// index leaf's condition chooses rows too).
void where_conditions(const ExprNode* n, std::vector<const OptimizerNode*>& out) {
  // Walks the plan from the top down and collects conditions in that order. A case that meets
  // something it does not know breaks out of the switch to the refusal at the end.
  if (!n) return;
  switch (n->operation) {
    case PlanOperation::restriction:
      if (!n->condition) break;
      out.push_back(n->condition.get());
      return where_conditions(n->child.get(), out);
    case PlanOperation::join:
      // Only the child side of a row identifier join is followed; it leads to the index leaf, and
      // the join merely fetches the rows that leaf chose.
      if (!is_row_id_join(*n)) break;
      return where_conditions(n->child.get(), out);
    case PlanOperation::index_access:
      if (n->index.table_slot != 0) break;
      if (n->condition) out.push_back(n->condition.get());
      return;
    case PlanOperation::table_scan:
      if (n->leaf.table_slot != 0 || n->leaf.access_mode != kScanAccess) break;
      return;
    default:
      break;
  }
  // Refusing matters here: skipping an unknown plan node would lose its condition and let the
  // change reach more rows than the statement chose.
  throw Refused{err::kNotImplemented, "a WHERE that is no restriction of the target table"};
}

// Also sets the caller's table pointer, so it has to be called before that pointer is used.
std::string target_sql(Translation& t, const TargetFrame& f, const catalog::CatalogTable*& table) {
  table = &t.table(f.frame, 0);
  return sql_identifier(table->backend_name) + " AS " + t.alias(0, 0);
}

std::string where_sql(Translation& t, const TargetFrame& f, std::uint16_t all_rows, const ExprHolder* where) {
  // An empty result means every row, so it is returned only when the statement says so outright.
  if (all_rows) return {};
  if (!where) throw Refused{err::kRecordInconsistent, "a restricted change without its condition"};
  std::vector<const OptimizerNode*> conditions;
  where_conditions(where->plan.get(), conditions);
  // A restricted change without a condition would change every row.
  if (conditions.empty()) throw Refused{err::kRecordInconsistent, "a restricted change without its condition"};
  std::string sql;
  // Each condition gets its own parentheses, as OR binds weaker than AND: the conditions a and b
  // OR c become " WHERE (a) AND (b OR c)".
  for (const OptimizerNode* c : conditions) sql += (sql.empty() ? " WHERE (" : " AND (") + t.condition(f.frame, *c) + ")";
  return sql;
}

// The condition that holds for the rows the owner column gives to the
// user; CHAR padding counts on neither side, a NULL owner is no one's.
std::string owned_sql(Translation& t, const TargetFrame& f, const OwnRows& own) {
  const catalog::CatalogTable& table = t.table(f.frame, 0);
  // Column numbers start at 1, so 0 and anything past the last column are refused before the
  // lookup.
  if (own.owner_column < 1 || own.owner_column > table.columns.size())
    throw Refused{err::kRecordInconsistent, "an owner column " + std::to_string(own.owner_column)};
  const SqlValue column = t.column(f.frame, 0, own.owner_column, 0);
  return "rtrim(" + column.sql + ") = rtrim(" + t.bind(BoundValue{BoundValue::Kind::text, 0, 0, own.user}, column.type) +
         ")";
}

// The change's WHERE, and with own rows only those it may touch.
std::string change_where_sql(Translation& t, const TargetFrame& f, std::uint16_t all_rows, const ExprHolder* where,
                             const OwnRows* own) {
  std::string sql = where_sql(t, f, all_rows, where);
  // Added after the statement's own conditions, so the user name is bound after their parameters.
  // With all rows chosen it becomes the whole WHERE.
  if (own) sql += (sql.empty() ? " WHERE (" : " AND (") + owned_sql(t, f, *own) + ")";
  return sql;
}

std::string update_sql(Translation& t, const UpdateStatement& s, const OwnRows* own) {
  // With all_rows set, any condition the statement carries is ignored and the frame holds the
  // target alone.
  const TargetFrame f(t, s.table, s.all_rows ? nullptr : s.where.get());
  const catalog::CatalogTable* table = nullptr;
  // target_sql fills table, which the SET loop below reads, so this line has to stay ahead of it.
  std::string sql = "UPDATE " + target_sql(t, f, table) + " SET ";
  if (s.sets.empty()) throw Refused{err::kRecordInconsistent, "an UPDATE without SET entries"};
  std::vector<std::string> sets;
  for (const SetEntry& e : s.sets) {
    if (e.column < 1 || e.column > table->columns.size() || !e.value)
      throw Refused{err::kRecordInconsistent, "a SET entry of column " + std::to_string(e.column)};
    const catalog::TableColumn& column = table->columns[e.column - 1];
    // Converted in two steps: the translation yields the expression's SQL, then the dialect adapts
    // it to the form in which this column's type is stored.
    sets.push_back(catalog::quoted_backend_name(column.name) + " = " +
                   t.dialect().stored_value(t.stored_value(f.frame, *e.value).sql, column.type));
  }
  // The SET values were bound in the loop above, so their parameters precede those of the WHERE.
  return sql + joined(sets) + change_where_sql(t, f, s.all_rows, s.where.get(), own);
}

std::string delete_sql(Translation& t, const DeleteStatement& s, const OwnRows* own) {
  const TargetFrame f(t, s.table, s.all_rows ? nullptr : s.where.get());
  const catalog::CatalogTable* table = nullptr;
  return "DELETE FROM " + target_sql(t, f, table) + change_where_sql(t, f, s.all_rows, s.where.get(), own);
}

// A row of another user than own's among those the change chooses.
std::string foreign_row_sql(Translation& t, const TableReference& target, std::uint16_t all_rows,
                            const ExprHolder* where, const OwnRows& own) {
  const TargetFrame f(t, target, all_rows ? nullptr : where);
  const catalog::CatalogTable* table = nullptr;
  const std::string chosen = "SELECT 1 FROM " + target_sql(t, f, table) + where_sql(t, f, all_rows, where);
  // IS NOT TRUE rather than NOT, because comparing a NULL owner gives NULL: NOT would leave that
  // row out, while this counts it as foreign. where_sql returns text starting with WHERE unless
  // all rows are chosen, hence the choice of the joining word. One row is enough to answer the
  // question.
  return chosen + (all_rows ? " WHERE " : " AND ") + "((" + owned_sql(t, f, own) + ") IS NOT TRUE) LIMIT 1";
}

// The stored row: the statement's own bytes, or, when it travelled
// run-length encoded, decoded into `decoded`.
std::span<const std::uint8_t> stored_row(const InsertRowStatement& s, std::uint32_t row_size,
                                         std::vector<std::uint8_t>& decoded) {
  if (!s.encoded) {
    // An unencoded row must state exactly the layout's length; bytes in the record beyond it are
    // cut off.
    if (s.stored_length != row_size || s.row.size() < row_size)
      throw Refused{err::kRecordInconsistent, "an inserted row of another length"};
    return std::span(s.row).first(row_size);
  }
  // Encoded, the row field holds the encoded length.
  if (s.stored_length > s.row.size() || row_size > UINT16_MAX)
    throw Refused{err::kRecordInconsistent, "an encoded row longer than its record"};
  // The size was checked against UINT16_MAX above, so the cast below loses nothing. The decoded
  // count must equal the full row size, or columns near the end would be read from bytes the row
  // never supplied.
  decoded.resize(row_size);
  std::uint16_t produced = static_cast<std::uint16_t>(row_size);
  const std::uint16_t encoded = s.stored_length;
  if (wire::record_decode(s.row.data(), encoded, decoded.data(), &produced) != err::kOk ||
      produced != row_size)
    throw Refused{err::kRecordInconsistent, "an encoded row that does not decode to its length"};
  // The returned span views the caller's vector, which must therefore outlive it and stay
  // unchanged.
  return decoded;
}

// The value a column that the inserted rows do not give receives from its
// default: the inserting user, the time of the insert (in the form the
// store keeps the column's type), a counter's next value or a constant.
// With per_row_counters, the statement may insert many rows: a counter
// then numbers them in the SQL itself, and its id is kept for the caller
// to move it on by the rows inserted.
std::optional<std::string> default_sql(Translation& t, store::Connection* db, const catalog::ColumnDefault& d,
                                       TypeWord type, const std::string& user_name,
                                       std::vector<std::uint32_t>* per_row_counters = nullptr) {
  // Returns the SQL for the value, binding a parameter where one is needed. A kind not listed
  // gives nullopt, and callers then leave the column out of the INSERT.
  switch (d.kind) {
    case catalog::kDefaultUser: return t.bind(BoundValue{BoundValue::Kind::text, 0, 0, user_name}, type);
    case catalog::kDefaultNow: return t.dialect().current_moment(type_storage(type));
    case catalog::kDefaultCounter: {
      // The number of rows is not known yet, so no value is taken here; the expression numbers the
      // rows and the id is noted for later.
      if (per_row_counters) {
        per_row_counters->push_back(d.counter_id);
        return catalog::counter_row_value_sql(d.counter_id);
      }
      std::string why;
      // The value is taken from the catalog during translation, before the INSERT itself runs.
      const auto next = catalog::take_counter_value(db, d.counter_id, &why);
      // A counter another connection's transaction holds is a lock like
      // any other: the request may wait and run again.
      if (!next && db->last_error_kind() == store::ErrorKind::locked)
        throw Refused{err::kLocked, "a default's counter: " + why};
      if (!next) throw Refused{err::kRecordInconsistent, "a default's counter: " + why};
      return t.bind(BoundValue{BoundValue::Kind::integer, *next, 0, {}}, type);
    }
    case catalog::kDefaultValue: {
      // A default of NULL is bound explicitly, so the column is still named in the INSERT.
      if (d.value_null) return t.bind(BoundValue{}, type);
      auto v = t.bind_stored(type, d.value);
      if (!v) throw Refused{err::kRecordInconsistent, "a default value that does not fit its column"};
      return *v;
    }
    default: return std::nullopt;
  }
}

// A one-row INSERT: the row is read in the table's kept layout, and its
// SQL text is written only for a shape of row the connection has not
// inserted before; the parameters are bound for every row.
std::string insert_row_sql(Translation& t, store::Connection* db, catalog::TableCache& tables,
                           const InsertRowStatement& s, const std::string& user_name,
                           std::vector<std::uint16_t>& given) {
  const catalog::CatalogTable& table = t.target(s.table);
  InsertPlans& plans = InsertPlans::of(tables);
  InsertTablePlan& plan = plans.table(s.table.table, table);
  const std::vector<ColumnDescriptor>& columns = plan.columns;
  std::vector<std::uint8_t> decoded;
  const std::span<const std::uint8_t> row = stored_row(s, plan.row_size, decoded);
  const std::map<std::uint16_t, catalog::ColumnDefault>& defaults = tables.defaults(db, table.id);
  // A shape found here brings its finished SQL text, and the loop below then runs just to bind
  // this row's parameters. It must bind the same columns in the same order as when the text was
  // written, or values would land in the wrong places.
  const InsertShapePlan* known = plan.shape_of(row, t.dialect());
  const bool write = !known;
  if (!write) t.collect_parameters_only();
  t.parameters().reserve(columns.size());
  given.reserve(columns.size());
  std::vector<std::string> names, values;
  // Does nothing for a known shape, so callers need not ask; their value arguments are still
  // evaluated, which is what binds the parameters.
  const auto add = [&](std::size_t i, const std::string& value) {
    if (!write) return;
    names.push_back(catalog::quoted_backend_name(table.columns[i].name));
    values.push_back(value);
  };
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const std::uint8_t indicator = row[columns[i].null_offset];
    if (indicator == kNotGiven) {
      // Defaults are keyed by column number, not by position in the table. A column with neither a
      // value nor a default is left out of the SQL.
      const auto d = defaults.find(table.columns[i].number);
      if (d == defaults.end()) continue;
      const auto value = default_sql(t, db, d->second, columns[i].type, user_name);
      if (value) add(i, *value);
      continue;
    }
    // Records the columns the row supplied itself, NULLs included; those filled from a default are
    // not listed.
    given.push_back(table.columns[i].number);
    // Not-given was handled above, so any other nonzero indicator means NULL and the data bytes
    // are not read.
    if (indicator != 0) {
      add(i, t.bind(BoundValue{}, columns[i].type));
      continue;
    }
    auto v = t.bind_stored(columns[i].type, row.subspan(columns[i].data_offset, type_length(columns[i].type)));
    if (!v) throw Refused{err::kNotImplemented, "a value of column " + table.columns[i].name};
    add(i, *v);
  }
  if (!write) return known->sql;
  const std::string target = "INSERT INTO " + sql_identifier(table.backend_name);
  const std::string returning = t.dialect().inserted_row_identifier();
  // A row that names no column needs DEFAULT VALUES, as SQL has no empty column list for an
  // INSERT.
  std::string sql = names.empty() ? target + " DEFAULT VALUES" + returning
                                  : target + " (" + joined(names) + ") VALUES (" + joined(values) + ")" + returning;
  // Kept under the row's shape, so the next row of that shape takes the early return above.
  plans.keep_shape(plan, row, t.dialect(), sql);
  return sql;
}

// INSERT ... SELECT: the query's columns go to the named target columns,
// and every other column with a default takes it, as in a one-row INSERT.
std::string insert_query_sql(Translation& t, store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                             const InsertQueryStatement& s, const std::string& user_name, TranslatedChange* out) {
  if (!s.query) throw Refused{err::kRecordInconsistent, "an INSERT without its query"};
  const catalog::CatalogTable& table = t.relation(s.table);
  std::vector<std::string> names;
  for (std::uint16_t column : s.target_columns) {
    if (column < 1 || column > table.columns.size())
      throw Refused{err::kRecordInconsistent, "an inserted column " + std::to_string(column)};
    names.push_back(catalog::quoted_backend_name(table.columns[column - 1].name));
  }
  TranslatedQuery query;
  TranslationError error;
  // The query is translated by its own call, with its own scopes and parameters. A refusal there
  // is thrown again so that it leaves by the same path as one raised here.
  if (!translate_inserted_query(db, tables, database, *s.query, &query, &error, t.dialect()))
    throw Refused{error.code, error.reason};
  // Query and target columns are paired by position. The check must come before the defaults add
  // their names to the list.
  if (query.columns.size() != names.size()) throw Refused{err::kRecordInconsistent, "a query of another column count"};
  out->tables_read = std::move(query.tables);
  // The query's parameters come first, so that defaults bind after them.
  t.parameters() = std::move(query.parameters);

  const std::map<std::uint16_t, catalog::ColumnDefault>& all_defaults = tables.defaults(db, table.id);
  std::vector<std::string> defaults;
  for (const catalog::TableColumn& column : table.columns) {
    const auto d = all_defaults.find(column.number);
    // Skips columns that have no default and those the statement names, whose values come from the
    // query even when they are NULL.
    if (d == all_defaults.end() ||
        std::find(s.target_columns.begin(), s.target_columns.end(), column.number) != s.target_columns.end())
      continue;
    // Passing the counter list selects per-row numbering, since one statement may insert many
    // rows.
    const auto value = default_sql(t, db, d->second, column.type, user_name, &out->counters_to_advance);
    if (!value) continue;
    names.push_back(catalog::quoted_backend_name(column.name));
    defaults.push_back(*value);
  }
  // The query's columns (c1, c2, ...) as their target columns keep them.
  std::vector<std::string> values;
  // With target columns {3, 1}, inserted_rows.c1 is converted to the type of column 3 and c2 to
  // that of column 1.
  for (std::size_t i = 0; i < s.target_columns.size(); ++i)
    values.push_back(t.dialect().stored_value("inserted_rows.c" + std::to_string(i + 1),
                                              table.columns[s.target_columns[i] - 1].type));
  // Keeps the values parallel to the names: the targets first, then the defaults in table order.
  values.insert(values.end(), defaults.begin(), defaults.end());
  const std::string target = "INSERT INTO " + sql_identifier(table.backend_name) + " (" + joined(names) + ") ";
  // The query sits in a subselect and the defaults in the outer SELECT, so they add columns
  // without altering the query's own text.
  return target + "SELECT " + joined(values) + " FROM (" + query.sql + ") AS inserted_rows" +
         t.dialect().inserted_row_identifier();
}

// Any change, or with own an UPDATE or DELETE of the user's own rows and
// the probe for another's.
bool translate(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
               const StatementRecord& statement, const std::string& user_name, const OwnRows* own,
               TranslatedChange* out, TranslationError* error, const SqlDialect& dialect,
               LiteralUse* use = nullptr) {
  // When this ends in a refusal, out may already be partly filled; callers should use it only
  // after true.
  try {
    Translation t(db, tables, database, dialect);
    const auto probe = [&](const TableReference& target, std::uint16_t all_rows, const ExprHolder* where) {
      if (!own) return;
      // The probe runs as a statement of its own, so it gets a separate Translation whose
      // parameters do not mix with those of the change.
      Translation p(db, tables, database, dialect);
      out->foreign_row_sql = foreign_row_sql(p, target, all_rows, where, *own);
      out->foreign_row_parameters = std::move(p.parameters());
    };
    if (const auto* u = std::get_if<UpdateStatement>(&statement)) {
      out->sql = update_sql(t, *u, own);
      probe(u->table, u->all_rows, u->where.get());
      out->target = u->table.table;
      for (const SetEntry& e : u->sets) out->columns_written.push_back(e.column);
    } else if (const auto* d = std::get_if<DeleteStatement>(&statement)) {
      out->sql = delete_sql(t, *d, own);
      probe(d->table, d->all_rows, d->where.get());
      out->target = d->table.table;
    } else if (own) {
      // A new row has no present owner to compare, so own-rows mode covers UPDATE and DELETE
      // alone.
      throw Refused{err::kRecordInconsistent, "an insert limited to its user's rows"};
    } else if (const auto* r = std::get_if<InsertRowStatement>(&statement)) {
      out->sql = insert_row_sql(t, db, tables, *r, user_name, out->columns_written);
      out->target = r->table.table;
    } else if (const auto* q = std::get_if<InsertQueryStatement>(&statement)) {
      out->sql = insert_query_sql(t, db, tables, database, *q, user_name, out);
      out->target = q->table.table;
      out->columns_written = q->target_columns;
      // Returns early because the query has already set tables_read, which may include the target
      // when the query reads it. The literal use is not filled in for this form.
      out->parameters = std::move(t.parameters());
      return true;
    } else {
      throw Refused{err::kRecordInconsistent, "not a change statement"};
    }
    if (use) {
      use->sources = t.parameter_sources();
      use->value_shaped = t.value_shaped();
    }
    out->parameters = std::move(t.parameters());
    // The target is left out, so for these statements tables_read names just the other tables,
    // such as those read in a subquery.
    for (ObjectKey read : t.tables())
      if (read != out->target) out->tables_read.push_back(read);
    return true;
  } catch (const Refused& r) {
    error->code = r.code;
    error->reason = r.reason;
    return false;
  }
}

}  // namespace

bool translate_change(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                      const StatementRecord& statement, const std::string& user_name, TranslatedChange* out,
                      TranslationError* error, const SqlDialect& dialect) {
  return translate(db, tables, database, statement, user_name, nullptr, out, error, dialect);
}

bool translate_change(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                      const StatementRecord& statement, const std::string& user_name, TranslatedChange* out,
                      TranslationError* error, const SqlDialect& dialect, LiteralUse* use) {
  return translate(db, tables, database, statement, user_name, nullptr, out, error, dialect, use);
}

// The owner also serves as the user name. On success out holds both the limited change and the
// probe for foreign rows.
bool translate_own_rows_change(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                               const StatementRecord& statement, const OwnRows& own, TranslatedChange* out,
                               TranslationError* error, const SqlDialect& dialect) {
  return translate(db, tables, database, statement, own.user, &own, out, error, dialect);
}

// Builds the SELECT that reads a freshly inserted row's requested columns, and describes the
// result row for the caller.
bool translate_returning(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                         const InsertRowStatement& insert, ReturningRead* out, TranslationError* error,
                         const SqlDialect& dialect) {
  try {
    Translation t(db, tables, database, dialect);
    const catalog::CatalogTable& table = t.relation(insert.table);
    std::vector<std::string> names;
    for (std::uint16_t column : insert.returning) {
      if (column < 1 || column > table.columns.size())
        throw Refused{err::kRecordInconsistent, "a returned column " + std::to_string(column)};
      names.push_back(catalog::quoted_backend_name(table.columns[column - 1].name));
      ColumnDescriptor descriptor;
      descriptor.type = table.columns[column - 1].type;
      out->columns.push_back(descriptor);
    }
    // Has to wait until all descriptors are in, since the layout is computed over the whole array.
    out->row_length = compute_row_layout(static_cast<std::uint16_t>(out->columns.size()), out->columns.data());
    // The single parameter is the row's identifier, an 8-byte signed integer that the caller
    // binds.
    out->sql = "SELECT " + joined(names) + " FROM " + sql_identifier(table.backend_name) + " WHERE " +
               dialect.row_identifier() + " = " + dialect.parameter(1, kRowIdentifierType);
    return true;
  } catch (const Refused& r) {
    error->code = r.code;
    error->reason = r.reason;
    return false;
  }
}

}  // namespace dataserver::query
