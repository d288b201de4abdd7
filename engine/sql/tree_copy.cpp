// Deep copies. Copies recurse through the tree as the packer does; list
// storage that cannot be had counts as memory running out.
#include "engine/sql/tree_copy.h"

#include "engine/base/error_codes.h"

namespace brenvox::sql {
namespace {

// The holder comes from make_unique and not from the allocator, so running out of memory here
// throws; the catch in copy_tree turns that into an error code. A holder without a plan gets a
// null plan.
ErrorCode copy_holder(NodeAllocator& a, std::unique_ptr<ExprHolder>& destination, const ExprHolder& source) {
  destination = std::make_unique<ExprHolder>();
  destination->all = source.all;
  destination->tables = source.tables;
  if (source.result) destination->result = std::make_unique<ResultDescription>(*source.result);
  return expr_tree_copy(a, destination->plan, source.plan.get());
}

// Fills in what depends on the kind, after copy_tree has set kind and type. A field not assigned
// here keeps the value of a newly made node, which is how domain, flags and link are dropped.
// Kinds without operands return from the switch; the others break out to the operand loop.
ErrorCode copy_value_kind(NodeAllocator& a, OptimizerNode& copy, const OptimizerNode& source) {
  switch (source.kind) {
    case ValueKind::column:
      copy.table_slot = source.table_slot;
      copy.column = source.column;
      copy.aux = source.aux;
      return err::kOk;
    case ValueKind::outer_column:
      copy.outer_slot = source.outer_slot;
      copy.outer_column = source.outer_column;
      return err::kOk;
    case ValueKind::literal:
    case ValueKind::array_literal:
      copy.is_null = source.is_null;
      copy.sorted = source.sorted;
      copy.count = source.count;
      copy.value = source.value;
      copy.parameter = source.parameter;
      return err::kOk;
    case ValueKind::subquery:
      // A sub-query node without a holder is no error: the copy has none either.
      return source.subquery ? copy_holder(a, copy.subquery, *source.subquery) : err::kOk;
    case ValueKind::op:
      copy.op = source.op;
      break;
    // A conversion needs nothing more than its operands, since its target is the node's type.
    case ValueKind::conversion:
    case ValueKind::list:
      break;
    default:
      // Catches a kind that passes copy_tree's range check but has no case here. The node has been
      // made by then and stays in the destination.
      return err::kOptimizerNotImplemented;
  }
  copy.operands.reserve(source.operands.size());
  for (const auto& operand : source.operands) {
    // The slot is added first and then filled in place, so a failure leaves a tree that can still
    // be freed. If the second of two operands fails, the first is whole and the second slot is
    // null or partly filled.
    copy.operands.emplace_back();
    if (const ErrorCode code = copy_tree(a, copy.operands.back(), operand.get())) return code;
  }
  return err::kOk;
}

// Copies the value trees that hang on one plan node; the children are expr_tree_copy's part. A
// missing condition or argument stays null, as copy_tree accepts a null source.
ErrorCode copy_plan_values(NodeAllocator& a, ExprNode& copy, const ExprNode& source) {
  if (const ErrorCode code = copy_tree(a, copy.condition, source.condition.get())) return code;
  if (const ErrorCode code = copy_tree(a, copy.post_condition, source.post_condition.get())) return code;
  // Sized in full before the values are copied. If the second of three projections fails, the copy
  // still has three entries, the last with a null value, so after an error the count does not tell
  // how much was copied.
  copy.projections.resize(source.projections.size());
  for (std::size_t i = 0; i < source.projections.size(); ++i) {
    copy.projections[i].table = source.projections[i].table;
    copy.projections[i].column = source.projections[i].column;
    if (const ErrorCode code = copy_tree(a, copy.projections[i].value, source.projections[i].value.get())) {
      return code;
    }
  }
  copy.aggregates.resize(source.aggregates.size());
  for (std::size_t i = 0; i < source.aggregates.size(); ++i) {
    const AggregateEntry& from = source.aggregates[i];
    AggregateEntry& to = copy.aggregates[i];
    to.function = from.function;
    to.distinct = from.distinct;
    to.result_table = from.result_table;
    to.result_column = from.result_column;
    if (const ErrorCode code = copy_tree(a, to.argument, from.argument.get())) return code;
  }
  return err::kOk;
}

}  // namespace

ErrorCode copy_tree(NodeAllocator& a, std::unique_ptr<OptimizerNode>& destination,
                    const OptimizerNode* source) {
  // Emptied before the source is looked at, so the source must not belong to the tree that
  // destination owns: replacing a node by a copy of its own operand would free the operand before
  // it is read.
  destination.reset();
  if (source == nullptr) return err::kOk;
  try {
    // Checked before anything is made, so a kind refused here leaves the destination null.
    if (static_cast<std::uint16_t>(source->kind) > kLastValueKind ||
        static_cast<std::uint16_t>(source->kind) == kUnusedValueKind) {
      return err::kOptimizerNotImplemented;
    }
    destination = a.make<OptimizerNode>();
    if (!destination) return err::kOptimizerOutOfMemory;
    destination->kind = source->kind;
    destination->type = source->type;
    return copy_value_kind(a, *destination, *source);
  } catch (const std::bad_alloc&) {
    // Growing a list throws where the allocator returns null; both end in the same code. The
    // innermost call catches the exception, and its callers see an ordinary error return.
    return err::kOptimizerOutOfMemory;
  }
}

// Follows the same pattern as copy_tree, including the emptied destination, but does not check the
// operation: an unknown one is copied as it stands.
ErrorCode expr_tree_copy(NodeAllocator& a, std::unique_ptr<ExprNode>& destination, const ExprNode* source) {
  destination.reset();
  if (source == nullptr) return err::kOk;
  try {
    destination = a.make<ExprNode>();
    if (!destination) return err::kOptimizerOutOfMemory;
    ExprNode& copy = *destination;
    copy.properties = source->properties;
    copy.operation = source->operation;
    copy.leaf = source->leaf;
    copy.index = source->index;
    copy.group_marker = source->group_marker;
    copy.group_slot = source->group_slot;
    copy.sort_flag = source->sort_flag;
    copy.distinct = source->distinct;
    copy.hidden_entries = source->hidden_entries;
    copy.group_columns = source->group_columns;
    copy.order = source->order;
    // Null children end the recursion. Both subtrees are copied before this node's own values, so
    // when a child fails, the node is left without conditions, projections and aggregates.
    if (const ErrorCode code = expr_tree_copy(a, copy.child, source->child.get())) return code;
    if (const ErrorCode code = expr_tree_copy(a, copy.second_child, source->second_child.get())) return code;
    return copy_plan_values(a, copy, *source);
  } catch (const std::bad_alloc&) {
    return err::kOptimizerOutOfMemory;
  }
}

}  // namespace brenvox::sql
