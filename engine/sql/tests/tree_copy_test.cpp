/*
 * Copies value trees and plans built by hand and compares the copies with their sources. Fields
 * that a copy should clear are first set to nonzero values, so one carried over by mistake shows
 * up. Sub-queries are checked for a plan of their own, equal to the source's but not shared with
 * it. For the failure paths the allocator's gate refuses nodes on demand; the source trees use the
 * same allocator and so must be built before the gate is set.
 */
#include "engine/sql/tree_copy.h"

#include <gtest/gtest.h>

#include "engine/base/error_codes.h"
#include "engine/sql/node_compare.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/operator_words.h"

namespace brenvox::sql {
namespace {

constexpr TypeWord kCopyInteger = 0x400D;

// The tree is an IS NULL operator over a list of a column and an outer column, which takes the
// copy through three levels.
TEST(TreeCopy, KeepsWhatACopyKeepsAndClearsTheRest) {
  NodeAllocator a;
  ValuePtr column = new_column_node(a, kCopyInteger, 2, 3);
  column->domain = 0x7001;
  column->aux = 9;
  column->flags = 4;
  ValuePtr outer = std::make_unique<OptimizerNode>();
  outer->kind = ValueKind::outer_column;
  outer->scope_level = 2;
  outer->column = 7;
  outer->outer_slot = 1;
  outer->outer_column = 4;
  ValuePtr list = new_pointer_list_node(a, 2);
  list->domain = 0x5001;
  pointer_list_append(*list, column);
  pointer_list_append(*list, outer);
  ValuePtr tree = new_operator_node(a, op_word::kIsNull, std::move(list));
  tree->link = 77;

  ValuePtr copy;
  ASSERT_EQ(copy_tree(a, copy, tree.get()), 0);
  // The comparison yields 0 although the link, domains and flags differ between the two trees, so
  // it cannot show that those were cleared; the checks below do that one by one.
  EXPECT_EQ(expr_node_compare(*copy, *tree), 0);
  EXPECT_EQ(copy->link, 0u);
  const OptimizerNode& list_copy = *copy->operands[0];
  EXPECT_EQ(list_copy.domain, 0u);
  const OptimizerNode& column_copy = *list_copy.operands[0];
  EXPECT_EQ(column_copy.domain, 0u);
  EXPECT_EQ(column_copy.aux, 9u);
  EXPECT_EQ(column_copy.flags, 0);
  EXPECT_EQ(column_copy.table_slot, 2);
  const OptimizerNode& outer_copy = *list_copy.operands[1];
  EXPECT_EQ(outer_copy.scope_level, 0);
  EXPECT_EQ(outer_copy.column, 0);
  EXPECT_EQ(outer_copy.outer_slot, 1);
  EXPECT_EQ(outer_copy.outer_column, 4);

  // Moving the copy gives a destination that already owns a tree; a null source must empty it and
  // not leave the old tree in place.
  ValuePtr none = std::move(copy);
  EXPECT_EQ(copy_tree(a, none, nullptr), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(TreeCopy, SubqueriesCarryADeepCopyOfTheirQueryTree) {
  NodeAllocator a;
  // A local node will do as the source, since copy_tree only reads through the pointer and takes
  // no ownership.
  OptimizerNode subquery;
  subquery.kind = ValueKind::subquery;
  subquery.subquery = std::make_unique<ExprHolder>();
  PlanPtr restriction = new_unary_plan_node(a, new_table_leaf_node(a, 1, 0, 0));
  restriction->condition = new_operator_node2(a, op_word::kEqual, new_column_node(a, kCopyInteger, 1, 1),
                                              new_literal_node(a, kCopyInteger, 3));
  subquery.subquery->plan = std::move(restriction);
  subquery.subquery->tables = {{1, 2}};
  ValuePtr copy;
  ASSERT_EQ(copy_tree(a, copy, &subquery), 0);
  const ExprNode& plan = *copy->subquery->plan;
  EXPECT_NE(&plan, subquery.subquery->plan.get());
  EXPECT_EQ(plan.child->leaf.table_slot, 1);
  EXPECT_EQ(expr_node_compare(*plan.condition, *subquery.subquery->plan->condition), 0);
  EXPECT_EQ(copy->subquery->tables.size(), 1u);
}

TEST(TreeCopy, RefusesUnknownKindsAndReportsMemoryRunningOut) {
  NodeAllocator a;
  OptimizerNode unknown;
  // This kind is turned away by copy_tree's own check, before a node is made.
  unknown.kind = static_cast<ValueKind>(kUnusedValueKind);
  ValuePtr copy;
  EXPECT_EQ(copy_tree(a, copy, &unknown), err::kOptimizerNotImplemented);
  unknown.kind = static_cast<ValueKind>(9);
  EXPECT_EQ(copy_tree(a, copy, &unknown), err::kOptimizerNotImplemented);

  ValuePtr tree = new_operator_node2(a, op_word::kAnd, new_column_node(a, kCopyInteger, 0, 1),
                                     new_column_node(a, kCopyInteger, 0, 2));
  PlanPtr plan = new_unary_plan_node(a, new_table_leaf_node(a, 0, 0, 0));
  // Two nodes are granted and the tree has three: the operator and its first column are made, the
  // second column is refused. The error therefore arises inside the recursion and has to travel
  // back up to the first call.
  int allowed = 2;
  a.set_gate([&] { return allowed-- > 0; });
  EXPECT_EQ(copy_tree(a, copy, tree.get()), err::kOptimizerOutOfMemory);

  ASSERT_NE(plan, nullptr);
  // Refuses at once, so the plan copy fails at its root node.
  a.set_gate([] { return false; });
  PlanPtr plan_copy;
  EXPECT_EQ(expr_tree_copy(a, plan_copy, plan.get()), err::kOptimizerOutOfMemory);
}

}  // namespace
}  // namespace brenvox::sql
