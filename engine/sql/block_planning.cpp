// Finds each query block's FROM part and hands it to the join planner.
#include "engine/sql/block_planning.h"

#include "engine/sql/aggregate_access.h"
#include "engine/sql/covering_index.h"
#include "engine/sql/from_part.h"
#include "engine/sql/join_planning.h"

namespace brenvox::sql {
namespace {

struct StatementPlanning {
  const AccessFacts& facts;
  const ClassifiedWhere* described = nullptr;
  std::uint16_t next_virtual = kFirstVirtualColumn;

  // A FROM part whose conditions are the described WHERE alone: they read
  // its one table, without sub-queries or outer joins.
  bool is_described(const ExprNode& node) const { return described && describes(*described, node); }
};

ErrorCode plan_holder(StatementPlanning& sp, ExprHolder& holder);

ErrorCode plan_subqueries(StatementPlanning& sp, OptimizerNode* n) {
  if (!n) return 0;
  if (n->kind == ValueKind::subquery && n->subquery) return plan_holder(sp, *n->subquery);
  for (ValueNode& o : n->operands)
    if (ErrorCode e = plan_subqueries(sp, o.get())) return e;
  return 0;
}

// The sub-queries of a node's value trees.
ErrorCode plan_node_subqueries(StatementPlanning& sp, ExprNode& node) {
  if (ErrorCode e = plan_subqueries(sp, node.condition.get())) return e;
  if (ErrorCode e = plan_subqueries(sp, node.post_condition.get())) return e;
  for (ProjectionEntry& p : node.projections)
    if (ErrorCode e = plan_subqueries(sp, p.value.get())) return e;
  for (AggregateEntry& a : node.aggregates)
    if (ErrorCode e = plan_subqueries(sp, a.argument.get())) return e;
  return 0;
}

// The derived input that gives each computed column; a number two inputs
// give is left out, and its predicates wait for the whole join.
VirtualColumnInputs virtual_column_inputs(const FromPart& part) {
  VirtualColumnInputs out;
  std::set<std::uint16_t> shared;
  for (const DerivedInput& d : part.derived)
    for (std::uint16_t column : d.virtual_columns)
      if (!out.emplace(column, d.key)) shared.insert(column);
  for (std::uint16_t column : shared) out.erase(column);
  return out;
}

void take_conditions(ExprNode& n, PlanningState& state) {
  file_condition(std::move(n.condition), state);
  file_condition(std::move(n.post_condition), state);
  if (n.child) take_conditions(*n.child, state);
  if (n.second_child) take_conditions(*n.second_child, state);
}

// With described, the part's conditions are the described WHERE.
ErrorCode plan_from(StatementPlanning& sp, const ExprHolder& holder, PlanPtr& node, FromPart& part, bool described) {
  const InputSlots inputs = part.inputs();
  if (part.input_of.back().first >= holder.tables.size()) return 0;
  if (!described && !conditions_plannable(*node, part)) return 0;
  PlanningState state;
  state.holder = &holder;
  state.next_virtual = &sp.next_virtual;
  for (std::uint16_t slot : part.leaves)
    if (SharedTableFacts facts = sp.facts.table_facts(holder.tables[slot])) state.facts[slot] = std::move(facts);
  // One table without an index to choose from is read as it is.
  if (inputs.size() == 1 && (state.facts.empty() || state.facts.begin()->second->indexes.empty())) return 0;
  for (DerivedInput& d : part.derived) state.derived[d.key] = std::move(*d.place);
  state.virtual_inputs = virtual_column_inputs(part);
  state.input_of = std::move(part.input_of);
  if (described) {
    BlockPredicates classified;
    take_classified(std::move(node->condition), *sp.described, classified);
    file_classified(classified, state);
    sp.described = nullptr;  // the restriction it names is replaced below
  } else {
    take_conditions(*node, state);
  }
  PlanPtr plan;
  if (ErrorCode e = plan_from_part(state, inputs, plan)) return e;
  node = std::move(plan);
  return 0;
}

// The sub-queries in the conditions of a FROM part's joins and filters;
// its derived tables are blocks planned on their own.
ErrorCode plan_from_subqueries(StatementPlanning& sp, ExprNode& node) {
  if (node.operation != PlanOperation::join && node.operation != PlanOperation::restriction &&
      node.operation != PlanOperation::table_scan)
    return 0;
  if (ErrorCode e = plan_node_subqueries(sp, node)) return e;
  if (node.child)
    if (ErrorCode e = plan_from_subqueries(sp, *node.child)) return e;
  return node.second_child ? plan_from_subqueries(sp, *node.second_child) : 0;
}

ErrorCode plan_block(StatementPlanning& sp, const ExprHolder& holder, PlanPtr& node, PlanOperation parent) {
  if (!node) return 0;
  FromPart part;
  if (find_from_part(node, part)) {
    const bool described = sp.is_described(*node);
    if (!described)
      if (ErrorCode e = plan_from_subqueries(sp, *node)) return e;
    if (part.derived.empty()) return plan_from(sp, holder, node, part, described);
    // A derived table's own planning may change what the part sees of it.
    for (DerivedInput& d : part.derived)
      if (ErrorCode e = plan_block(sp, holder, *d.place, PlanOperation::join)) return e;
    return find_from_part(node, part) ? plan_from(sp, holder, node, part, false) : 0;
  }
  if (ErrorCode e = plan_node_subqueries(sp, *node)) return e;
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

ErrorCode plan_access_paths(ExprHolder& query, const AccessFacts& facts, const ClassifiedWhere* described) {
  StatementPlanning sp{facts, described};
  if (ErrorCode e = plan_holder(sp, query)) return e;
  use_covering_index(facts, query);
  return 0;
}

}  // namespace brenvox::sql
