// Gathering a planned WHERE's conditions into one.
#include "engine/sql/change_conditions.h"

#include "engine/sql/planning_state.h"
#include "engine/sql/tree_copy.h"

namespace brenvox::sql {
namespace {

// The conditions that choose rows: filters and index leaves.
ErrorCode gather(NodeAllocator& nodes, ValueNode& out, const ExprNode* n) {
  if (!n) return 0;
  if ((n->operation == PlanOperation::restriction || n->operation == PlanOperation::index_access) && n->condition) {
    ValueNode copy;
    if (ErrorCode e = copy_tree(nodes, copy, n->condition.get())) return e;
    out = and_of(std::move(out), std::move(copy));
  }
  if (ErrorCode e = gather(nodes, out, n->child.get())) return e;
  return gather(nodes, out, n->second_child.get());
}

}  // namespace

ErrorCode copy_change_condition(NodeAllocator& nodes, std::unique_ptr<OptimizerNode>& out, const ExprHolder& where) {
  out.reset();
  return gather(nodes, out, where.plan.get());
}

}  // namespace brenvox::sql
