// Renumbering a derived block into its enclosing block.
#include "engine/sql/derived_tables.h"

namespace brenvox::sql {
namespace {

// Rewrites one derived block in place. A pair whose table is kComputedTable names a slot, so its
// column moves by slots; another pair names a base table, so its table moves by base. With base 3
// and slots 2, (1, 4) becomes (4, 4) and (kComputedTable, 1) becomes (kComputedTable, 3).
struct Shift {
  std::uint16_t base;
  std::uint16_t slots;

  // A (table, column) pair of the derived block's own level.
  void pair(std::uint16_t& table, std::uint16_t& column) const {
    if (table == kComputedTable) column = static_cast<std::uint16_t>(column + slots);
    else table = static_cast<std::uint16_t>(table + base);
  }

  // depth 0: the derived block itself; deeper: its sub-queries, whose own
  // tables keep their numbers.
  void value(OptimizerNode& n, unsigned depth) const {
    switch (n.kind) {
      case ValueKind::column:
        // Slots move at each depth, unlike base tables, which move at depth 0 only.
        if (n.table_slot == kComputedTable) n.column = static_cast<std::uint16_t>(n.column + slots);
        else if (depth == 0) n.table_slot = static_cast<std::uint16_t>(n.table_slot + base);
        break;
      case ValueKind::outer_column:
        // The test is on scope_level and not on depth, so such a reference moves by base inside
        // nested sub-queries too.
        if (n.scope_level == 0) n.outer_slot = static_cast<std::int16_t>(n.outer_slot + base);
        break;
      case ValueKind::subquery:
        // The deeper depth switches off the base-table moves for the whole plan below, while its
        // slots still move.
        if (n.subquery && n.subquery->plan) plan(*n.subquery->plan, depth + 1);
        break;
      default:
        break;
    }
    for (auto& operand : n.operands)
      if (operand) value(*operand, depth);
  }

  void plan(ExprNode& n, unsigned depth) const {
    const bool own = depth == 0;
    switch (n.operation) {
      case PlanOperation::table_scan:
        if (own) n.leaf.table_slot = static_cast<std::uint16_t>(n.leaf.table_slot + base);
        break;
      case PlanOperation::grouping:
      case PlanOperation::group_aggregation:
        n.group_slot = static_cast<std::uint16_t>(n.group_slot + slots);
        break;
      default:
        break;
    }
    for (GroupColumn& g : n.group_columns)
      if (own) g.table = static_cast<std::uint16_t>(g.table + base);
    for (ProjectionEntry& p : n.projections) {
      // Below depth 0 only computed pairs may reach pair(), which would otherwise add base to a
      // sub-query's own table number.
      if (own || p.table == kComputedTable) pair(p.table, p.column);
      if (p.value) value(*p.value, depth);
    }
    for (AggregateEntry& a : n.aggregates) {
      if (own || a.result_table == kComputedTable) pair(a.result_table, a.result_column);
      if (a.argument) value(*a.argument, depth);
    }
    for (OrderEntry& o : n.order)
      if (own || o.table == kComputedTable) pair(o.table, o.column);
    for (OptimizerNode* condition : {n.condition.get(), n.post_condition.get()})
      if (condition) value(*condition, depth);
    // Child plans belong to the same block, so depth stays as it is.
    if (n.child) plan(*n.child, depth);
    if (n.second_child) plan(*n.second_child, depth);
  }
};

}  // namespace

// The shift adds to the numbers in place, so it must run just once per derived block; a second
// call would move them again.
void renumber_derived(ExprHolder& derived, std::uint16_t base, std::uint16_t slots) {
  const Shift shift{base, slots};
  if (derived.plan) shift.plan(*derived.plan, 0);
  if (derived.result)
    for (ColumnSource& source : derived.result->sources) shift.pair(source.table, source.column);
}

}  // namespace brenvox::sql
