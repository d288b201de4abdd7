// Packed statements with every plan operation and value kind, shared by
// the round trips of packing and of byte-order conversion.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "engine/wire/statement_records.h"
#include "engine/wire/tests/tree_builders.h"

namespace brenvox::test_trees {

namespace every_kind {
// Builds statement records by hand for round trips through packing and byte-order conversion.
// every_node grows one SELECT plan from the leaves upward, each operation taking ownership of the
// one below, and every_statement puts it first, followed by an UPDATE, a DELETE and both forms of
// INSERT. DataDefinitionStatement, the remaining alternative of StatementRecord, is not built
// here. Fields are mostly given nonzero and differing values, so that a lost or swapped one shows
// in a comparison.
constexpr TypeWord kInteger = 0x400D;
constexpr TypeWord kBoolean = 0x100B;
constexpr OperatorWord kEqual = 0x18120000;
constexpr OperatorWord kAnd = 0x101A0000;
}  // namespace every_kind

// Every plan operation and value kind in one SELECT.
inline StatementRecord every_node() {
  using namespace every_kind;
  // Nodes are held by unique_ptr and leave their local name when moved into a parent, so their
  // fields must be set before the move.
  auto leaf1 = table_leaf(1);
  leaf1->leaf.access_mode = 1;
  leaf1->leaf.result_column = 4;
  auto index = std::make_unique<ExprNode>();
  index->operation = PlanOperation::index_access;
  index->index = {7, 2, 2, 9, 1, 1, 1, 3};
  index->condition = op2(kEqual, column(2, 1, kInteger), literal(kInteger, {9, 0, 0, 0}));
  auto join = over(PlanOperation::join, std::move(leaf1));
  join->second_child = std::move(index);
  join->post_condition = literal(kBoolean, {1});

  auto subquery = std::make_unique<OptimizerNode>();
  subquery->kind = ValueKind::subquery;
  subquery->type = kInteger;
  // The subquery has a holder of its own with its own table list, so packing has to nest one whole
  // query inside an expression of another.
  subquery->subquery = holder(table_leaf(0), {{1, 2}, {3, 4}});
  auto array = std::make_unique<OptimizerNode>();
  array->kind = ValueKind::array_literal;
  array->type = kInteger;
  array->sorted = 1;
  array->count = 2;
  // The size must match count: two integers of 4 bytes make 8 bytes, here 1 and 2 in little-endian
  // order, ascending as sorted says.
  array->value = {1, 0, 0, 0, 2, 0, 0, 0};
  auto list = std::make_unique<OptimizerNode>();
  list->kind = ValueKind::list;
  list->operands.push_back(std::move(array));
  list->operands.push_back(std::move(subquery));
  auto conversion = std::make_unique<OptimizerNode>();
  conversion->kind = ValueKind::conversion;
  conversion->type = 0x800E;
  conversion->operands.push_back(column(0, 1, kInteger));
  auto outer = std::make_unique<OptimizerNode>();
  outer->kind = ValueKind::outer_column;
  outer->scope_level = 1;
  // A negative slot checks that the sign survives the trip.
  outer->outer_slot = -1;
  outer->outer_column = 3;
  auto restriction = over(PlanOperation::restriction, std::move(join));
  restriction->condition = op2(kAnd, op2(kEqual, std::move(conversion), std::move(outer)), std::move(list));

  auto grouping = over(PlanOperation::grouping, std::move(restriction));
  grouping->group_marker = kNoGroupMarker;
  grouping->group_columns = {{0, 1}, {1, 2}};
  auto aggregation = over(PlanOperation::group_aggregation, std::move(grouping));
  aggregation->group_marker = kNoGroupMarker;
  // The count has no argument and the sum has one, so both the null and the present expression are
  // covered; the projections below do the same.
  aggregation->aggregates.push_back({kCount, 0, nullptr, kComputedTable, 0});
  aggregation->aggregates.push_back({kSum, 1, column(0, 2, kInteger), kComputedTable, 1});
  auto projection = over(PlanOperation::projection, std::move(aggregation));
  projection->projections.push_back({0, 1, nullptr});
  projection->projections.push_back({kComputedTable, 1, column(kComputedTable, 1, kInteger)});
  projection->distinct = 1;
  projection->hidden_entries = 1;
  auto set = over(PlanOperation::set_operation_6, std::move(projection));
  // The set operation has two inputs, and this second branch also brings in an aggregation without
  // grouping.
  set->second_child = over(PlanOperation::aggregation, table_leaf(3));
  set->second_child->aggregates.push_back({kMax, 0, column(3, 1, kInteger), kComputedTable, 2});
  auto sort = over(PlanOperation::sort, std::move(set));
  sort->sort_flag = 1;
  sort->order.push_back({1, 1, kComputedTable, 1, 0x1234});

  SelectStatement s;
  // Four table entries, matching the table numbers 0 to 3 used by the leaves and columns of the
  // outer plan.
  s.query = holder(std::move(sort), {{1, 10}, {1, 11}, {1, 12}, {1, 13}});
  s.for_update = 1;
  return s;
}

// A statement of each kind that carries trees or rows, for round trips.
inline std::vector<StatementRecord> every_statement() {
  using namespace every_kind;
  // Records own their trees and cannot be copied, so they are moved in one by one; an initializer
  // list would need copies.
  std::vector<StatementRecord> statements;
  statements.push_back(every_node());
  UpdateStatement update;
  update.table = {2, 0x3001};
  auto where = over(PlanOperation::restriction, table_leaf(0));
  where->condition = literal(kBoolean, {1});
  // all_rows stays 0 here, so the holder travels; the DELETE below covers the other case, with
  // all_rows 1 and no holder.
  update.where = holder(std::move(where), {{2, 0x3001}});
  update.sets.push_back({3, column(0, 1, kInteger)});
  statements.push_back(std::move(update));
  DeleteStatement remove;
  remove.all_rows = 1;
  statements.push_back(std::move(remove));
  InsertQueryStatement insert_query;
  insert_query.query = holder(table_leaf(0));
  // Out of ascending order, so that a trip which reorders the targets is noticed.
  insert_query.target_columns = {3, 1, 2};
  statements.push_back(std::move(insert_query));
  InsertRowStatement insert_row;
  insert_row.stored_length = 10;
  insert_row.encoded = 1;
  insert_row.returning = {1, 2, 3};
  // The row area must hold the stored length plus 9, here 10 + 9 = 19 bytes, which 24 covers.
  insert_row.row.assign(24, 7);
  statements.push_back(std::move(insert_row));
  return statements;
}

}  // namespace brenvox::test_trees
