// A rule's condition as the SQL of the triggers that enforce it. A
// table's condition is written over the table's own row alias, and that
// alias is the trigger's NEW row, selected column by column. A domain's
// condition is written over one named value, which each trigger supplies
// from a column of the domain.
#include <algorithm>

#include "dataserver/query/translation_parts.h"
#include "engine/base/error_codes.h"

namespace dataserver::query {

using namespace brenvox;

bool translate_row_condition(store::Connection* db, catalog::TableCache& tables, std::uint32_t database, ObjectKey table,
                             const OptimizerNode& condition, std::string* sql, TranslationError* error,
                             const SqlDialect& dialect) {
  try {
    Translation t(db, tables, database, dialect, Translation::Literals::inline_sql);
    ExprHolder row;
    row.tables.push_back(TableReference{database, table});
    BlockFrame frame;
    frame.holder = &row;
    t.scopes().assign(1, &frame);
    const catalog::CatalogTable& target = t.table(frame, 0);
    const std::string value = t.value(frame, condition).sql;
    // Only the columns the condition reads, so that dropping another
    // column of the table leaves the triggers valid.
    std::string columns;
    for (const catalog::TableColumn& c : target.columns) {
      if (std::find(t.columns_read().begin(), t.columns_read().end(), ColumnRead{table, c.number}) ==
          t.columns_read().end())
        continue;
      const std::string name = catalog::quoted_backend_name(c.name);
      columns += (columns.empty() ? "NEW." : ", NEW.") + name + " AS " + name;
    }
    if (columns.empty()) columns = "NULL AS \"dal_no_column\"";
    *sql = "(SELECT " + value + " FROM (SELECT " + columns + ") AS " + t.alias(0, 0) + ")";
    return true;
  } catch (const Refused& r) {
    error->code = r.code;
    error->reason = r.reason;
    return false;
  }
}

bool translate_value_condition(store::Connection* db, catalog::TableCache& tables, std::uint32_t database, TypeWord type,
                               const std::string& value_sql, const OptimizerNode& condition, std::string* sql,
                               TranslationError* error, const SqlDialect& dialect) {
  try {
    Translation t(db, tables, database, dialect, Translation::Literals::inline_sql);
    ExprHolder none;
    BlockFrame frame;
    frame.holder = &none;
    frame.computed[column_key(0, kDomainValueColumn)] = SqlValue{value_sql, type};
    t.scopes().assign(1, &frame);
    *sql = t.value(frame, condition).sql;
    return true;
  } catch (const Refused& r) {
    error->code = r.code;
    error->reason = r.reason;
    return false;
  }
}

}  // namespace dataserver::query
