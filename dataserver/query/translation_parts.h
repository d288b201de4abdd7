// The private pieces the query translator shares between its plan walk
// and its expression writer: one statement's translation state and the
// SQL parts of one query block under construction.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/base/error_codes.h"

namespace dataserver::query {

// Thrown inside the translator and turned into a TranslationError at its edge.
struct Refused {
  brenvox::ErrorCode code;
  std::string reason;
};

// A piece of SQL and the DAL type of its value. A DECIMAL or MONEY value
// is held as the dialect keeps them (in SQLite an integer count of its
// type's last digit).
struct SqlValue {
  std::string sql;
  brenvox::TypeWord type = 0;
};

// The key of a (table, column) pair of a block.
constexpr std::uint32_t column_key(std::uint16_t table, std::uint16_t column) {
  return static_cast<std::uint32_t>(table) << 16 | column;
}

class Translation;

// One query block, or a derived table inside it, being written as SQL.
struct BlockFrame {
  const brenvox::ExprHolder* holder = nullptr;
  unsigned level = 0;  // 0 for the statement's own block, +1 per sub-query
  bool holder_block = false;  // the holder's own block, not a derived table in it
  std::vector<std::string> from_items;                   // "table" AS alias, or (SELECT ...) AS alias
  std::vector<std::vector<std::uint16_t>> from_tables;   // the base numbers each item covers
  std::vector<const brenvox::OptimizerNode*> where;      // conjuncts, translated when the block is written
  std::vector<std::string> group_by, having, order_by;
  std::vector<SqlValue> select;
  std::vector<std::uint32_t> select_sources;             // column_key of each select entry
  bool aggregated = false;
  bool projected = false;
  bool distinct = false;     // its projection removes duplicate rows
  std::size_t hidden = 0;    // the last select entries its sort added, not shown
  bool first_rows = false;   // DISTINCT over the shown entries: the first row of each, in sort order
  std::string sorted_outside;  // the alias of the derived table it is sorted as, if sorted outside itself
  std::map<std::uint32_t, SqlValue> computed;  // slots: aggregates and derived columns
  std::map<std::uint32_t, SqlValue> exposed;   // columns a derived table passes on
  // A grouped VARCHAR column as its group shows it (without trailing
  // blanks), read in place of the column by what comes after the grouping.
  std::map<std::uint32_t, SqlValue> grouped;
  bool reads_groups = false;
};

// A list of elements facing the columns of a sub-query, pair by pair on one
// footing: "(e1, e2)", "(q.c1, q.c2)" and the sub-query's SQL.
struct ListAgainstQuery {
  std::string elements, columns, query;
};

class Translation {
 public:
  // Literals are bound parameters, or, for SQL the backend keeps (a
  // view's query, a rule's trigger), written inline as SQL literals.
  enum class Literals { bound, inline_sql };
  Translation(store::Connection* db, catalog::TableCache& cache, std::uint32_t database, const SqlDialect& dialect,
              Literals literals = Literals::bound)
      : db_(db), cache_(cache), database_(database), dialect_(dialect), literals_(literals) {}

  const SqlDialect& dialect() const { return dialect_; }

  // The statement's parameters and tables read.
  std::vector<BoundValue>& parameters() { return parameters_; }
  std::vector<brenvox::ObjectKey>& tables() { return tables_; }
  std::vector<ColumnRead>& columns_read() { return columns_read_; }
  // A parameter (or inline literal) holding a value of the DAL type.
  std::string bind(BoundValue value, brenvox::TypeWord type = 0);
  // For a statement whose text was written before: binds from here on
  // only collect their parameters and write no SQL.
  void collect_parameters_only() { parameters_only_ = true; }
  // What a kept translation needs to know of the tree's literals: the
  // literal node each parameter binds as it is (null where the parameter's
  // value comes from elsewhere), and whether a literal's value shaped the
  // SQL text or another parameter.
  std::vector<const brenvox::OptimizerNode*> parameter_sources() const;
  bool value_shaped() const { return value_shaped_; }
  void shaped_by_values() { value_shaped_ = true; }
  // Whether the SQL is kept by the backend (literals written inline).
  bool kept_by_backend() const { return literals_ == Literals::inline_sql; }
  // A stored value of the type bound in the dialect's form; nullopt for a
  // value the store cannot hold.
  std::optional<std::string> bind_stored(brenvox::TypeWord type, std::span<const std::uint8_t> data);

  // The catalog table or view of a base table of the frame's block.
  const catalog::CatalogTable& table(const BlockFrame& frame, std::uint16_t base);
  // The catalog table or view a statement names, read by the statement.
  const catalog::CatalogTable& relation(const brenvox::TableReference& ref);
  // The same for the table a change writes, which is not among those it reads.
  const catalog::CatalogTable& target(const brenvox::TableReference& ref);
  std::string alias(unsigned level, std::uint16_t base) const;
  std::string derived_alias();
  // The ORDER BY entries (each to be followed by its direction) that sort
  // the text sql by a collating sequence (a variable's key).
  std::vector<std::string> collated_order(const std::string& sql, brenvox::ObjectKey sequence);

  // The whole SELECT of a block or a derived table: the plan walked, the
  // FROM list, conditions, grouping and sort written.
  std::string block_sql(const brenvox::ExprHolder& holder, unsigned level, const brenvox::ExprNode& root,
                        BlockFrame* frame);

  // Value trees (expression_writer.cpp).
  SqlValue value(const BlockFrame& frame, const brenvox::OptimizerNode& node);
  // The node as a condition: a plain value (a BOOLEAN column, a literal, a
  // number) is true when it is not zero.
  std::string condition(const BlockFrame& frame, const brenvox::OptimizerNode& node);
  // A column read at a shorter text or binary type is cut to it, unless
  // cut is false: a change stores the value whole into a column of that
  // type, where a value too long for it fails.
  SqlValue column(const BlockFrame& frame, std::uint16_t table, std::uint16_t column, brenvox::TypeWord type,
                  bool cut = true);
  // The value a change stores into a column: a column read as it is.
  SqlValue stored_value(const BlockFrame& frame, const brenvox::OptimizerNode& node);
  // Set for the query of an INSERT: its own block's columns are stored.
  void stores_rows() { stores_rows_ = true; }
  bool stores_rows_of(const BlockFrame& frame) const { return stores_rows_ && frame.holder_block && frame.level == 0; }
  // Two lists compared as row values: "(l1, l2) op (r1, r2)".
  std::string row_values(const BlockFrame& frame, const brenvox::OptimizerNode& left,
                         const brenvox::OptimizerNode& right, const char* comparison);
  // "left comparison right", both sides on one footing.
  std::string comparison(const BlockFrame& frame, const brenvox::OptimizerNode& left,
                         const brenvox::OptimizerNode& right, const char* comparison);
  // The right side of IN: a value list or a sub-query, its texts as DAL
  // compares them.
  std::string compared_list(const BlockFrame& frame, const brenvox::OptimizerNode& list);
  // A sub-query's parenthesised SELECT; inner gets its frame.
  std::string subquery_sql(const BlockFrame& frame, const brenvox::OptimizerNode& query, BlockFrame* inner);
  // A list against the columns q.c1, q.c2, ... of a sub-query.
  ListAgainstQuery list_against_columns(const BlockFrame& frame, const brenvox::OptimizerNode& list,
                                        const brenvox::OptimizerNode& query);

  // The frame of each open block level, for correlated references.
  std::vector<const BlockFrame*>& scopes() { return scopes_; }

 private:
  // The values of an array literal as a parenthesised list, compared as
  // DAL compares them or as they are.
  std::string value_array(const brenvox::OptimizerNode& array, bool compared);
  // The SQL of the parameter bound last (none where only parameters are collected).
  std::string last_parameter_sql(brenvox::TypeWord type) const;
  // A value converted to another type as the client converts it, by the
  // requesting session's formats where the result follows them.
  SqlValue conversion(SqlValue v, brenvox::TypeWord to);
  // A conversion that follows the requesting session's formats.
  SqlValue session_converted(SqlValue v, brenvox::TypeWord to);
  // Notes that the parameter bound last binds the literal's value as it is.
  void bound_from(const brenvox::OptimizerNode& literal);

  store::Connection* db_;
  catalog::TableCache& cache_;
  std::uint32_t database_;
  const SqlDialect& dialect_;
  Literals literals_;
  bool parameters_only_ = false;
  std::vector<BoundValue> parameters_;
  std::vector<const brenvox::OptimizerNode*> sources_;  // may be shorter than parameters_
  bool value_shaped_ = false;
  std::vector<brenvox::ObjectKey> tables_;
  std::vector<ColumnRead> columns_read_;
  std::vector<const BlockFrame*> scopes_;
  unsigned derived_count_ = 0;
  bool stores_rows_ = false;
};

// An index leaf joined by row identifier to its table's leaf: one read of
// the table under the index condition (the backend chooses its own index).
bool is_row_id_join(const brenvox::ExprNode& n);

// The scale a value of the type is held at: a decimal's, else 0.
unsigned stored_scale(brenvox::TypeWord type);

}  // namespace dataserver::query
