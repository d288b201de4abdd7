// Walking the query blocks of a statement and its sub-queries, one WHERE
// at a time.
#include "engine/sql/query_block_passes.h"

#include <algorithm>

#include "engine/sql/constant_tests.h"
#include "engine/sql/derived_projections.h"
#include "engine/sql/outer_join_simplification.h"
#include "engine/sql/planning_state.h"
#include "engine/sql/predicate_classes.h"
#include "engine/sql/subquery_unnesting.h"

namespace brenvox::sql {
namespace {

using PlanSlot = std::unique_ptr<ExprNode>;

// A restriction over anything but a grouping or an aggregation is a WHERE;
// over one of those it is a HAVING.
bool is_where(const ExprNode& n) {
  if (n.operation != PlanOperation::restriction || !n.condition || !n.child) return false;
  const PlanOperation below = n.child->operation;
  return below != PlanOperation::grouping && below != PlanOperation::aggregation &&
         below != PlanOperation::group_aggregation;
}

// The block's own WHERE, found down the first children from its top
// without entering a derived table; null when it has none.
ExprNode* block_where(ExprNode* n) {
  while (n) {
    if (is_where(*n)) return n;
    switch (n->operation) {
      case PlanOperation::sort:
      case PlanOperation::projection:
      case PlanOperation::projection_alt:
      case PlanOperation::aggregation:
      case PlanOperation::group_aggregation:
      case PlanOperation::grouping:
      case PlanOperation::restriction: {
        ExprNode* below = n->child.get();
        const bool derived = below && n->operation != PlanOperation::sort &&
                             (below->operation == PlanOperation::projection || below->operation == PlanOperation::sort);
        n = derived ? nullptr : below;
        break;
      }
      default:
        return nullptr;
    }
  }
  return nullptr;
}

class BlockWalk {
 public:
  BlockWalk(ExprHolder& holder, unsigned level, ClassifiedWhere* kept = nullptr)
      : holder_(holder), level_(level), kept_(kept) {}

  ErrorCode run() {
    merge_all(holder_.plan);
    main_ = block_where(holder_.plan.get());
    return plan(holder_.plan);
  }

  ErrorCode plan(PlanSlot& slot) {
    if (!slot) return 0;
    if (is_where(*slot)) {
      if (ErrorCode e = where(slot)) return e;
      if (!slot) return 0;
    }
    ExprNode& n = *slot;
    for (OptimizerNode* v : {n.condition.get(), n.post_condition.get()})
      if (ErrorCode e = subqueries(v)) return e;
    for (ProjectionEntry& p : n.projections)
      if (ErrorCode e = subqueries(p.value.get())) return e;
    for (AggregateEntry& a : n.aggregates)
      if (ErrorCode e = subqueries(a.argument.get())) return e;
    if (ErrorCode e = plan(n.child)) return e;
    return plan(n.second_child);
  }

 private:
  ErrorCode where(PlanSlot& slot) {
    ExprNode& filter = *slot;
    BlockPredicates predicates;
    // The condition stays empty until the predicates go back: nothing the
    // passes call reads it.
    classify_conjuncts(std::move(filter.condition), predicates);
    if (&filter == main_ && has_from_conditions(*filter.child) && !block_has_outer_join(*holder_.plan))
      lift_from_conditions(filter.child, predicates);
    if (&filter == main_) {
      UnnestingScope scope{holder_, level_, filter.child};
      unnest_subqueries(scope, predicates);
    }
    simplify_outer_joins(predicates);
    const bool keep = &filter == main_ && keeps_classes(*filter.child, predicates);
    if (keep) describe(filter, predicates);
    filter.condition = rejoin_predicates(predicates);
    // A WHERE that keeps every row goes; its FROM part takes its place.
    if (is_const_true(*filter.condition)) slot = std::move(filter.child);
    return 0;
  }

  // Whether planning may file the predicates as they are classified: one
  // table, each predicate on it alone, no outer-join comparison.
  bool keeps_classes(const ExprNode& from, const BlockPredicates& predicates) const {
    if (!kept_ || from.operation != PlanOperation::table_scan || from.condition || from.post_condition ||
        predicates.predicates.empty())
      return false;
    return std::all_of(predicates.predicates.begin(), predicates.predicates.end(), [&](const ClassifiedPredicate& p) {
      const bool one_table = p.kind == PredicateClass::restriction || p.kind == PredicateClass::single_table;
      return one_table && p.first == from.leaf.table_slot && !holds_outer_join(*p.node);
    });
  }

  void describe(const ExprNode& filter, const BlockPredicates& predicates) {
    kept_->where = &filter;
    kept_->conjuncts.clear();
    for (const ClassifiedPredicate& p : predicates.predicates) kept_->conjuncts.push_back({p.node.get(), p.kind, p.first});
  }

  // A FROM part that is one table has no conditions of its own.
  static bool has_from_conditions(const ExprNode& from) {
    return from.operation == PlanOperation::join || is_where(from);
  }

  // Restrictions inside the FROM part (the WHERE of a merged derived
  // table) commute with inner joins: their conditions join the WHERE's.
  static void lift_from_conditions(PlanSlot& slot, BlockPredicates& predicates) {
    while (slot && is_where(*slot)) {
      classify_conjuncts(std::move(slot->condition), predicates);
      slot = std::move(slot->child);
    }
    if (slot && slot->operation == PlanOperation::join) {
      lift_from_conditions(slot->child, predicates);
      lift_from_conditions(slot->second_child, predicates);
    }
  }

  void merge_all(PlanSlot& slot) {
    if (!slot) return;
    merge_derived(*slot);
    merge_all(slot->child);
    merge_all(slot->second_child);
  }

  // A projection under a join, a restriction, a projection, a grouping or
  // an aggregation is a derived table (under a sort it is the block's own,
  // under a set operation one of its branches); a merged one may bring up
  // another.
  void merge_derived(ExprNode& n) {
    switch (n.operation) {
      case PlanOperation::join:
      case PlanOperation::restriction:
      case PlanOperation::projection:
      case PlanOperation::grouping:
      case PlanOperation::aggregation:
      case PlanOperation::group_aggregation:
        break;
      default:
        return;
    }
    bool merged = true;
    while (merged) {
      merged = merge_derived_projection(n.child, *holder_.plan);
      merged = merge_derived_projection(n.second_child, *holder_.plan) || merged;
    }
  }

  // The sub-queries inside a value tree are blocks one level down.
  ErrorCode subqueries(OptimizerNode* v) {
    if (!v) return 0;
    if (v->kind == ValueKind::subquery && v->subquery) {
      return BlockWalk(*v->subquery, level_ + 1).run();
    }
    for (auto& operand : v->operands)
      if (ErrorCode e = subqueries(operand.get())) return e;
    return 0;
  }

  ExprHolder& holder_;
  unsigned level_;
  ClassifiedWhere* kept_;  // only the statement's own block describes its WHERE
  const ExprNode* main_ = nullptr;
};

}  // namespace

ErrorCode optimize_query_blocks(ExprHolder& query, ClassifiedWhere* kept) { return BlockWalk(query, 0, kept).run(); }

}  // namespace brenvox::sql
