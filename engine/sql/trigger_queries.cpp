// Trigger queries: a projection of every column (sorted by the key) over a
// scan of the target table, restricted by the statement's condition or by
// the key values of the rows the trigger has already seen.
#include "engine/sql/trigger_queries.h"

#include <cstdio>

#include "engine/cursors/cursor_columns.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/operator_words.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/row_layout.h"

namespace brenvox::sql {
namespace {

// The target table is the query block's only table: base number 0.
constexpr std::uint16_t kTargetSlot = 0;

// Null-indicator bytes that carry no value: NULL, or not given.
bool carries_value(std::uint8_t indicator) { return indicator == 0; }

}  // namespace

// Builds the plan bottom up, each step taking the previous one as its child: scan, then the
// restriction if there is a condition, then projection, then sort if there is a key. A table with
// a key and a condition thus gives sort over projection over restriction over scan.
CompiledSelect select_table_rows(const CatalogTable& table, ValueNode condition) {
  auto scan = std::make_unique<ExprNode>();
  scan->operation = PlanOperation::table_scan;
  scan->leaf.table_slot = kTargetSlot;
  std::unique_ptr<ExprNode> plan = std::move(scan);
  if (condition) {
    auto restriction = std::make_unique<ExprNode>();
    restriction->operation = PlanOperation::restriction;
    restriction->child = std::move(plan);
    restriction->condition = std::move(condition);
    plan = std::move(restriction);
  }
  auto projection = std::make_unique<ExprNode>();
  projection->operation = PlanOperation::projection;
  auto result = std::make_unique<ResultDescription>();
  result->slots = 1;
  for (const CatalogColumn& column : table.columns) {
    // The projection entry, the descriptor and the source are appended together for each column,
    // so index i means the same column in all three lists.
    projection->projections.push_back({kTargetSlot, column.position, column_node(column.type, kTargetSlot,
                                                                                  column.position, 0)});
    ColumnDescriptor descriptor;
    std::snprintf(descriptor.name, sizeof descriptor.name, "%s", column.name.c_str());
    descriptor.type = column.type;
    result->columns.push_back(descriptor);
    result->sources.push_back({kTargetSlot, column.position, column.domain});
  }
  // Runs only once every descriptor is in place, because the row size depends on the full column
  // list.
  result->row_size = compute_row_layout(static_cast<std::uint16_t>(result->columns.size()), result->columns.data());
  projection->child = std::move(plan);
  plan = std::move(projection);
  if (!table.primary_key.empty()) {
    auto sort = std::make_unique<ExprNode>();
    sort->operation = PlanOperation::sort;
    // Sort columns are named by table slot and column position, in the order the key lists them,
    // which need not be the table's column order.
    for (std::uint16_t position : table.primary_key) sort->order.push_back({0, 0, kTargetSlot, position, 0});
    sort->child = std::move(plan);
    plan = std::move(sort);
  }
  CompiledSelect select;
  select.record.query = std::make_unique<ExprHolder>();
  select.record.query->plan = std::move(plan);
  select.record.query->result = std::move(result);
  select.record.query->tables.push_back({table.database_number, table.key});
  select.mode = kScrolling;
  return select;
}

KeyValues row_key_values(const CatalogTable& table, const std::vector<ColumnDescriptor>& columns,
                         const std::uint8_t* row) {
  KeyValues values;
  // Key positions count from 1, so position 3 is columns[2]. The values come out in key order,
  // which key_match_condition relies on.
  for (std::uint16_t position : table.primary_key) {
    const ColumnDescriptor& column = columns[position - 1];
    // One missing key value discards the whole result: a shorter list would compare only part of
    // the key and could match other rows.
    if (!carries_value(row[column.null_offset])) return {};
    ValueRecord* value = row_column_value(column, row);
    if (!value) return {};
    values.push_back(literal_node(*value));
    value_release(value);
  }
  return values;
}

// Takes the rows by value because their literals are moved into the tree. Each row must hold at
// least one value, in primary key order; a two-column key with 7 and 9 becomes "first = 7 AND
// second = 9".
ValueNode key_match_condition(const CatalogTable& table, std::vector<KeyValues> rows) {
  NodeAllocator nodes;
  std::vector<ValueNode> matches;
  for (KeyValues& values : rows) {
    ValueNode all;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const CatalogColumn& column = table.columns[table.primary_key[i] - 1];
      ValueNode pair = new_operator_node2(nodes, op_word::kEqual, column_node(column.type, kTargetSlot,
                                                                              column.position, 0),
                                          std::move(values[i]));
      all = all ? new_operator_node2(nodes, op_word::kAnd, std::move(all), std::move(pair)) : std::move(pair);
    }
    matches.push_back(std::move(all));
  }
  // Joined pairwise, so that the tree stays shallow for many rows.
  while (matches.size() > 1) {
    // Each pass halves the list. Five matches become (1 OR 2), (3 OR 4), 5, then two, then one, so
    // 1000 rows need ten levels of OR instead of 999.
    std::vector<ValueNode> joined;
    for (std::size_t i = 0; i + 1 < matches.size(); i += 2)
      joined.push_back(new_operator_node2(nodes, op_word::kOr, std::move(matches[i]), std::move(matches[i + 1])));
    // With an odd count the last match has no partner and moves on unchanged to the next pass;
    // without this its row would drop out of the condition.
    if (matches.size() % 2) joined.push_back(std::move(matches.back()));
    matches = std::move(joined);
  }
  return matches.empty() ? nullptr : std::move(matches[0]);
}

}  // namespace brenvox::sql
