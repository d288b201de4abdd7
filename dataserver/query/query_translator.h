// Turns a packed SELECT's query tree into one parametrised SQL statement,
// in the SQL dialect of the database's backend, over the database's backend tables: scans and joins become the
// FROM list (outer joins written with *=, =* and *=* become LEFT, RIGHT and
// FULL joins), restrictions WHERE or HAVING, grouping and aggregation GROUP
// BY and aggregate calls, the projection the select list, the sort ORDER
// BY, and sub-queries nested SELECTs. Literals are always bound parameters.
// The translator also lays out the result row the client expects: one
// column per projection entry (or aggregation entry when the block has no
// projection), placed by the one row-layout rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"
#include "engine/wire/query_tree.h"
#include "engine/wire/row_layout.h"

namespace dataserver::query {

// A value bound to one parameter of the statement. A long value the
// statement carries names an entry of the connection's long-value store
// (its number in integer) until the handler puts its bytes in its place.
struct BoundValue {
  enum class Kind { null, integer, real, text, blob, stored_long_blob, stored_long_text } kind = Kind::null;
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text (UTF-8) or blob
};

// A column of a base table that a statement reads.
struct ColumnRead {
  brenvox::ObjectKey table = 0;
  std::uint16_t column = 0;
  bool operator==(const ColumnRead&) const = default;
};

struct TranslatedQuery {
  std::string sql;
  std::vector<BoundValue> parameters;  // the statement's parameters 1, 2, ... in order
  // Names, types and the row layout. The tree does not say which trailing
  // columns the client keeps hidden; its own description does.
  std::vector<brenvox::ColumnDescriptor> columns;
  std::uint32_t row_length = 0;
  std::vector<brenvox::ObjectKey> tables;  // every base table read, nested blocks included
  std::vector<ColumnRead> columns_read;    // every base-table column read, once each
  // The kept translation it came from (never reused for another); 0 when
  // it was not kept.
  std::uint64_t kept = 0;
};

struct TranslationError {
  brenvox::ErrorCode code = 0;
  std::string reason;  // for the server log
};

// Translates the query of a SELECT on the open database db (whose server
// number is database), reading its tables through the cache. False with the error for a tree this translator
// cannot express, a table of another database, an unknown table or
// column, or what the dialect's backend cannot compute by DAL's rules.
bool translate_select(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                      const brenvox::ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                      const SqlDialect& dialect = sqlite_dialect());

// How a translation used the tree's literals: the literal node whose value
// each parameter binds as it is (null where a parameter's value comes from
// elsewhere), and whether some literal's value shaped the SQL text or
// another parameter. A translation that no value shaped serves every tree
// of the same shape, its parameters taken from that tree's literals.
struct LiteralUse {
  std::vector<const brenvox::OptimizerNode*> sources;
  bool value_shaped = false;
};
bool translate_select(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                      const brenvox::ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                      const SqlDialect& dialect, LiteralUse* use);

// The query of an INSERT: the columns its own block reads and the INSERT
// stores are read whole, so that one too long for its target column fails
// as a stored value does instead of being cut.
bool translate_inserted_query(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                              const brenvox::ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                              const SqlDialect& dialect);

// The same translation for a query the backend keeps as a view: its
// literals are written inline, so the SQL has no parameters.
bool translate_stored_query(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                            const brenvox::ExprHolder& query, TranslatedQuery* out, TranslationError* error,
                            const SqlDialect& dialect = sqlite_dialect());

// A rule's condition over one row of the table (the rule's table, whose
// columns the condition reads as base table 0), as an SQL expression over
// the trigger row NEW, literals inline.
bool translate_row_condition(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                             brenvox::ObjectKey table, const brenvox::OptimizerNode& condition, std::string* sql,
                             TranslationError* error, const SqlDialect& dialect = sqlite_dialect());

// A domain rule's condition over the domain's value (column
// kDomainValueColumn of table 0, of the given type), as an SQL expression
// in which value_sql stands for the value, literals inline.
bool translate_value_condition(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                               brenvox::TypeWord type, const std::string& value_sql,
                               const brenvox::OptimizerNode& condition, std::string* sql, TranslationError* error,
                               const SqlDialect& dialect = sqlite_dialect());

// Whether the statement is reset before the parameters' bytes go: a change
// steps and is reset while its translation lives, a cursor outlives it.
enum class BoundBytes { copied, borrowed };
// Binds the parameters to a prepared statement.
void bind_parameters(store::Statement& statement, const std::vector<BoundValue>& parameters,
                     BoundBytes bytes = BoundBytes::copied);

}  // namespace dataserver::query
