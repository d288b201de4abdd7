// Counting leaves and MIN/MAX read through an index.
#include "engine/sql/aggregate_access.h"

#include "engine/sql/operator_words.h"
#include "engine/sql/planning_state.h"
#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {
namespace {

// Both rewrites act on an aggregation with exactly one entry, and a failed test leaves the plan as
// it was. The counting rewrite drops the aggregation and puts its leaf in that place, while the
// MIN/MAX rewrite keeps the aggregation and changes only the child below it. Block planning tries
// MIN/MAX first on the same node; the two cannot both apply, since they require different
// functions.
bool is_bare_table(const ExprNode* n) {
  return n && n->operation == PlanOperation::table_scan && n->leaf.access_mode == kScanAccess;
}

const AggregateEntry* lone_entry(const ExprNode& aggregation) {
  if (aggregation.operation != PlanOperation::aggregation || aggregation.aggregates.size() != 1) return nullptr;
  return &aggregation.aggregates[0];
}

// x > value, or NOT x < value, on the column.
bool starts_above(const OptimizerNode* c, std::uint16_t column) {
  if (!c || c->kind != ValueKind::op || c->operands.size() != 2 || op_group(c->op) != kComparison) return false;
  // With the literal 5, both column > 5 and NOT column < 5 pass, the second also admitting 5
  // itself; 5 < column does not, because the column must be the first operand.
  const bool above =
      (op_code(c->op) == kGreaterCode && !op_negated(c->op)) || (op_code(c->op) == kLessCode && op_negated(c->op));
  return above && c->operands[0]->kind == ValueKind::column && c->operands[0]->column == column &&
         c->operands[1]->kind == ValueKind::literal;
}

}  // namespace

void use_counting_leaf(PlanPtr& aggregation) {
  const AggregateEntry* e = lone_entry(*aggregation);
  // COUNT of a column carries an argument and skips NULLs, so a plain row count could not stand in
  // for it.
  if (!e || e->function != kCount || e->distinct || e->argument || e->result_column == 0) return;
  if (!is_bare_table(aggregation->child.get())) return;
  PlanPtr leaf = std::move(aggregation->child);
  leaf->leaf.access_mode = kCountRowsAccess;
  // The entry lives inside the aggregation node, so its result column is read before the
  // assignment below destroys that node.
  leaf->leaf.result_column = e->result_column;
  aggregation = std::move(leaf);
}

void use_index_for_min_max(const AccessFacts& facts, const ExprHolder& holder, ExprNode& aggregation) {
  const AggregateEntry* e = lone_entry(aggregation);
  if (!e || (e->function != kMin && e->function != kMax) || !e->argument) return;
  const OptimizerNode& argument = *e->argument;
  if (argument.kind != ValueKind::column || argument.table_slot == kComputedTable) return;
  ExprNode* child = aggregation.child.get();
  if (e->function == kMin && child && child->operation == PlanOperation::index_access && fetches_rows(child->index) &&
      child->index.table_slot == argument.table_slot && starts_above(child->condition.get(), argument.column)) {
    child->index.single_row = 1;
    return;
  }
  if (!is_bare_table(child) || child->leaf.table_slot != argument.table_slot) return;
  if (argument.table_slot >= holder.tables.size()) return;
  const SharedTableFacts table = facts.table_facts(holder.tables[argument.table_slot]);
  if (!table) return;
  // Columns count from 1 and nulls_ok from 0: with three entries, column 3 reads nulls_ok[2],
  // while 0 and 4 are turned away.
  if (argument.column == 0 || argument.column > table->nulls_ok.size()) return;
  if (e->function == kMax && table->nulls_ok[argument.column - 1]) return;
  // The first index that qualifies is taken, without comparing costs.
  for (const CatalogIndex& index : table->indexes) {
    if (index.columns.empty() || index.columns[0] != argument.column) continue;
    const std::uint16_t slot = argument.table_slot;
    child->operation = PlanOperation::index_access;
    child->properties = std::uint32_t{slot} << access_bit::kSlotShift;
    child->index = {holder.tables[slot].database,          index.number, slot, 0, 0, 0, 1,
                    static_cast<std::uint8_t>(e->function)};
    child->leaf = {};
    return;
  }
}

}  // namespace brenvox::sql
