// Small builders of query trees for the wire tests.
#pragma once

#include <memory>
#include <utility>

#include "engine/wire/query_tree.h"

namespace brenvox::test_trees {

// Ends a chain of over() calls: the scan names its table only by the slot in leaf, and no child is
// set.
inline std::unique_ptr<ExprNode> table_leaf(std::uint16_t slot) {
  auto n = std::make_unique<ExprNode>();
  n->operation = PlanOperation::table_scan;
  n->leaf.table_slot = slot;
  return n;
}

// Takes ownership of child, so a plan is built from the scan upwards and the outermost call gives
// the root.
inline std::unique_ptr<ExprNode> over(PlanOperation op, std::unique_ptr<ExprNode> child) {
  auto n = std::make_unique<ExprNode>();
  n->operation = op;
  n->child = std::move(child);
  return n;
}

inline std::unique_ptr<OptimizerNode> column(std::uint16_t slot, std::uint16_t column, TypeWord type) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::column;
  n->type = type;
  n->table_slot = slot;
  n->column = column;
  return n;
}

// The value bytes are stored as given; their count is not checked against the length in type.
inline std::unique_ptr<OptimizerNode> literal(TypeWord type, std::vector<std::uint8_t> value) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = type;
  n->value = std::move(value);
  return n;
}

// The result type is fixed at 0x100B, whose length bits say one byte, whatever the operands'
// types. Push order sets the index: left is operands[0], right operands[1].
inline std::unique_ptr<OptimizerNode> op2(OperatorWord word, std::unique_ptr<OptimizerNode> left,
                                          std::unique_ptr<OptimizerNode> right) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::op;
  n->type = 0x100B;
  n->op = word;
  n->operands.push_back(std::move(left));
  n->operands.push_back(std::move(right));
  return n;
}

// Without a tables argument the list is empty, even if leaves of the plan name slots.
inline std::unique_ptr<ExprHolder> holder(std::unique_ptr<ExprNode> plan,
                                          std::vector<TableReference> tables = {}) {
  auto h = std::make_unique<ExprHolder>();
  h->plan = std::move(plan);
  h->tables = std::move(tables);
  return h;
}

}  // namespace brenvox::test_trees
