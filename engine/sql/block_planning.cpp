// Finds each query block's FROM part and hands it to the join planner.
#include "engine/sql/block_planning.h"

#include <algorithm>
#include <bitset>

#include "engine/sql/aggregate_access.h"
#include "engine/sql/join_planning.h"

namespace brenvox::sql {
namespace {

struct StatementPlanning {
  const AccessFacts& facts;
  std::uint16_t next_virtual = kFirstVirtualColumn;
};

ErrorCode plan_holder(StatementPlanning& sp, ExprHolder& holder);

ErrorCode plan_subqueries(StatementPlanning& sp, OptimizerNode* n) {
  if (!n) return 0;
  if (n->kind == ValueKind::subquery && n->subquery) return plan_holder(sp, *n->subquery);
  for (ValueNode& o : n->operands)
    if (ErrorCode e = plan_subqueries(sp, o.get())) return e;
  return 0;
}

// The sub-queries of a node's value trees; with deep, of its subtree too.
ErrorCode plan_node_subqueries(StatementPlanning& sp, ExprNode& node, bool deep) {
  if (deep && node.child)
    if (ErrorCode e = plan_node_subqueries(sp, *node.child, deep)) return e;
  if (deep && node.second_child)
    if (ErrorCode e = plan_node_subqueries(sp, *node.second_child, deep)) return e;
  if (ErrorCode e = plan_subqueries(sp, node.condition.get())) return e;
  if (ErrorCode e = plan_subqueries(sp, node.post_condition.get())) return e;
  for (ProjectionEntry& p : node.projections)
    if (ErrorCode e = plan_subqueries(sp, p.value.get())) return e;
  for (AggregateEntry& a : node.aggregates)
    if (ErrorCode e = plan_subqueries(sp, a.argument.get())) return e;
  return 0;
}

// Table leaves of this block read by scan, joined by joins, under filters.
bool is_from_part(const ExprNode& n, std::vector<std::uint16_t>& leaves) {
  switch (n.operation) {
    case PlanOperation::table_scan:
      if (n.leaf.access_mode != kScanAccess) return false;
      leaves.push_back(n.leaf.table_slot);
      return true;
    case PlanOperation::join:
      return n.child && n.second_child && is_from_part(*n.child, leaves) && is_from_part(*n.second_child, leaves);
    case PlanOperation::restriction:
      return n.child && n.condition && is_from_part(*n.child, leaves);
    default:
      return false;
  }
}

using SlotSet = std::bitset<kSlotCount>;

// Whether every column a tree names, sub-queries left out, is of a table
// of the set.
bool names_only(const OptimizerNode* n, const SlotSet& leaves) {
  if (!n || n->kind == ValueKind::subquery) return true;
  if (n->kind == ValueKind::column && (n->table_slot >= kSlotCount || !leaves.test(n->table_slot))) return false;
  for (const ValueNode& o : n->operands)
    if (!names_only(o.get(), leaves)) return false;
  return true;
}

// Whether every condition of the FROM part is one the planner may move:
// no outer joins, and only columns of the part's own tables.
bool conditions_movable(const ExprNode& n, const SlotSet& leaves) {
  for (const OptimizerNode* c : {n.condition.get(), n.post_condition.get()}) {
    if (!c) continue;
    if (holds_outer_join(*c) || !names_only(c, leaves)) return false;
  }
  if (n.child && !conditions_movable(*n.child, leaves)) return false;
  return !n.second_child || conditions_movable(*n.second_child, leaves);
}

void take_conditions(ExprNode& n, PlanningState& state) {
  file_condition(std::move(n.condition), state);
  file_condition(std::move(n.post_condition), state);
  if (n.child) take_conditions(*n.child, state);
  if (n.second_child) take_conditions(*n.second_child, state);
}

ErrorCode plan_from(StatementPlanning& sp, const ExprHolder& holder, PlanPtr& node) {
  std::vector<std::uint16_t> leaves;
  if (!is_from_part(*node, leaves)) return 0;
  std::sort(leaves.begin(), leaves.end());
  if (std::adjacent_find(leaves.begin(), leaves.end()) != leaves.end() || leaves.back() >= holder.tables.size() ||
      leaves.back() >= kSlotCount)
    return 0;
  SlotSet leaf_set;
  for (std::uint16_t slot : leaves) leaf_set.set(slot);
  if (!conditions_movable(*node, leaf_set)) return 0;
  PlanningState state;
  state.holder = &holder;
  state.next_virtual = &sp.next_virtual;
  for (std::uint16_t slot : leaves)
    if (SharedTableFacts facts = sp.facts.table_facts(holder.tables[slot])) state.facts[slot] = std::move(facts);
  // One table without an index to choose from is read as it is.
  if (leaves.size() == 1 && (state.facts.empty() || state.facts.begin()->second->indexes.empty())) return 0;
  take_conditions(*node, state);
  PlanPtr plan;
  if (ErrorCode e = plan_from_part(state, leaves, plan)) return e;
  node = std::move(plan);
  return 0;
}

ErrorCode plan_block(StatementPlanning& sp, const ExprHolder& holder, PlanPtr& node, PlanOperation parent) {
  if (!node) return 0;
  std::vector<std::uint16_t> leaves;
  const bool from_part = is_from_part(*node, leaves);
  if (ErrorCode e = plan_node_subqueries(sp, *node, from_part)) return e;
  if (from_part) return plan_from(sp, holder, node);
  if (ErrorCode e = plan_block(sp, holder, node->child, node->operation)) return e;
  if (ErrorCode e = plan_block(sp, holder, node->second_child, node->operation)) return e;
  if (node->operation == PlanOperation::aggregation) {
    use_index_for_min_max(sp.facts, holder, *node);
    // A counting leaf answers for its block, and under a join (an
    // unnested uncorrelated COUNT(*)) it is a one-row table of its own;
    // under another aggregation the aggregation stays.
    if (parent == PlanOperation::projection || parent == PlanOperation::sort || parent == PlanOperation::join)
      use_counting_leaf(node);
  }
  return 0;
}

// A block's root is planned as if under a sort: nothing reads it as a
// derived table.
ErrorCode plan_holder(StatementPlanning& sp, ExprHolder& holder) {
  return plan_block(sp, holder, holder.plan, PlanOperation::sort);
}

}  // namespace

ErrorCode plan_access_paths(ExprHolder& query, const AccessFacts& facts) {
  StatementPlanning sp{facts};
  return plan_holder(sp, query);
}

}  // namespace brenvox::sql
