// Runs the simplification over every value tree of a statement, after
// checking that the statement fits the optimizer's limits, then plans its
// joins and access paths.
#include "engine/sql/query_optimizer.h"

#include "engine/base/error_codes.h"
#include "engine/sql/block_planning.h"
#include "engine/sql/constant_tests.h"
#include "engine/sql/expression_simplifier.h"
#include "engine/sql/query_block_passes.h"

namespace brenvox::sql {
namespace {

// Takes a statement by its kind through the optimizer, changing it in place. A SELECT, or the
// query of an INSERT, passes the limit check, the tree walk, the block passes and access planning
// in that order; UPDATE and DELETE skip the block passes and may lose their WHERE. The measuring
// functions add up one Size before the query's trees are walked, and the walk counts depth the
// same way. Planning runs only when the caller gives AccessFacts. The first error code ends the
// work, and earlier steps are not undone.
struct Size {
  unsigned slots = 0;
  // Deepest nesting found: 0 for a statement without sub-queries, 2 for a sub-query inside a
  // sub-query.
  unsigned depth = 0;
};

// Declared ahead because plans hold value trees and value trees hold the plans of sub-queries, so
// the two functions call each other.
void measure_plan(const ExprNode* node, unsigned depth, Size& size);

void measure_value(const OptimizerNode* n, unsigned depth, Size& size) {
  if (!n) return;
  if (n->kind == ValueKind::subquery && n->subquery) {
    size.depth = std::max(size.depth, depth + 1);
    size.slots += static_cast<unsigned>(n->subquery->tables.size());
    measure_plan(n->subquery->plan.get(), depth + 1, size);
  }
  // Operands stay at the holder's depth, so sub-queries side by side do not add to each other's
  // depth, only to the slots.
  for (const auto& operand : n->operands) measure_value(operand.get(), depth, size);
}

// Tables of nested sub-queries and the derived tables (projections,
// aggregations and groupings) each take a slot of their own.
void measure_plan(const ExprNode* node, unsigned depth, Size& size) {
  if (!node) return;
  const PlanOperation op = node->operation;
  // The node's place is not looked at, so a block's own projection counts too: a block over two
  // tables with one projection takes 3 slots.
  if (op == PlanOperation::projection || op == PlanOperation::aggregation || op == PlanOperation::group_aggregation)
    ++size.slots;
  measure_value(node->condition.get(), depth, size);
  measure_value(node->post_condition.get(), depth, size);
  for (const ProjectionEntry& e : node->projections) measure_value(e.value.get(), depth, size);
  for (const AggregateEntry& e : node->aggregates) measure_value(e.argument.get(), depth, size);
  measure_plan(node->child.get(), depth, size);
  measure_plan(node->second_child.get(), depth, size);
}

ErrorCode walk_value(std::unique_ptr<OptimizerNode>& value, const WalkContext& context) {
  return value ? opt_walk_tree(value, context) : 0;
}

ErrorCode optimize_plan(ExprNode* node, unsigned depth, WalkPass* pass = nullptr) {
  if (!node) return 0;
  // Only the two conditions are walked as conditions; select items and aggregate arguments are
  // walked as plain values.
  const WalkContext condition{true, depth, pass};
  const WalkContext value{false, depth, pass};
  if (ErrorCode e = walk_value(node->condition, condition)) return e;
  if (ErrorCode e = walk_value(node->post_condition, condition)) return e;
  for (ProjectionEntry& entry : node->projections)
    if (ErrorCode e = walk_value(entry.value, value)) return e;
  for (AggregateEntry& entry : node->aggregates)
    if (ErrorCode e = walk_value(entry.argument, value)) return e;
  if (ErrorCode e = optimize_plan(node->child.get(), depth, pass)) return e;
  return optimize_plan(node->second_child.get(), depth, pass);
}

ErrorCode check_limits(const ExprHolder& query) {
  Size size;
  // measure_plan adds no slots for the outermost block's tables, so they are counted here.
  size.slots = static_cast<unsigned>(query.tables.size());
  measure_plan(query.plan.get(), 0, size);
  // Both limits are inclusive, and exceeding either gives the same code.
  if (size.depth > kMaxSubqueryDepth || size.slots > kMaxTableSlots) return err::kTooManyJoins;
  return 0;
}

}  // namespace

// Continues the holder's walk one level down with the same pass. Depth is tested again here, but
// slots are not.
ErrorCode optimize_subquery(ExprHolder& query, const WalkContext& holder) {
  const unsigned depth = holder.depth + 1;
  if (depth > kMaxSubqueryDepth) return err::kTooManyJoins;
  return optimize_plan(query.plan.get(), depth, holder.pass);
}

ErrorCode optimize_query(ExprHolder& query) {
  if (ErrorCode e = check_limits(query)) return e;
  return optimize_plan(query.plan.get(), 0);
}

ErrorCode optimize_select_query(ExprHolder& query, const AccessFacts* facts) {
  if (ErrorCode e = optimize_query(query)) return e;
  // The statement's WHERE, classified once for the passes and planning.
  ClassifiedWhere described;
  // The description points into the query's own nodes, so the WHERE must not be changed or freed
  // between this call and planning.
  if (ErrorCode e = optimize_query_blocks(query, facts ? &described : nullptr)) return e;
  return facts ? plan_access_paths(query, *facts, &described) : 0;
}

namespace {

// A WHERE that is TRUE for every row: a restriction by TRUE over the table.
bool selects_every_row(const ExprHolder& where) {
  const ExprNode* plan = where.plan.get();
  if (!plan || plan->operation != PlanOperation::restriction || !plan->condition) return false;
  // Only a scan directly below qualifies; over a join the WHERE stays, even when it is TRUE.
  const bool bare_table = plan->child && plan->child->operation == PlanOperation::table_scan;
  return bare_table && is_const_true(*plan->condition);
}

template <typename Change>
ErrorCode optimize_where(Change& change, const AccessFacts* facts) {
  if (change.all_rows || !change.where) return 0;
  if (ErrorCode e = optimize_query(*change.where)) return e;
  if (selects_every_row(*change.where)) {
    // The WHERE and its plan are freed here, so the function must return before planning would
    // dereference it.
    change.where.reset();
    change.all_rows = 1;
    return 0;
  }
  return facts ? plan_access_paths(*change.where, *facts) : 0;
}

}  // namespace

ErrorCode optimize_statement(StatementRecord& statement, const AccessFacts* facts) {
  if (auto* select = std::get_if<SelectStatement>(&statement))
    return select->query ? optimize_select_query(*select->query, facts) : 0;
  if (auto* update = std::get_if<UpdateStatement>(&statement)) {
    // The SET values come first because optimize_where returns at once for an update of all rows,
    // whose values still need simplifying.
    for (SetEntry& set : update->sets)
      if (ErrorCode e = walk_value(set.value, WalkContext{})) return e;
    return optimize_where(*update, facts);
  }
  if (auto* remove = std::get_if<DeleteStatement>(&statement)) return optimize_where(*remove, facts);
  if (auto* insert = std::get_if<InsertQueryStatement>(&statement))
    return insert->query ? optimize_select_query(*insert->query, facts) : 0;
  return 0;
}

}  // namespace brenvox::sql
