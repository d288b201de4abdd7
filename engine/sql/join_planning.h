// The join planner: a query block's FROM part (table leaves, joins and
// filters) becomes a left-deep chain of joins over per-table access plans.
// Tables linked by join predicates are joined first, pair by pair in slot
// order; the rest are added one at a time; every predicate sits at the
// lowest node where all its tables are there. A derived table joins as one
// input; an input that an outer join fills with NULLs follows the input
// whose rows the join keeps, and its predicates wait above the whole plan.
// Restrictions are first copied across equalities, so that a literal bound
// on one side of a join also bounds the other side.
#pragma once

#include <span>

#include "engine/base/error_codes.h"
#include "engine/sql/planning_state.h"

namespace brenvox::sql {

// Compares two properties words by their first difference in the order
// that ranks a join's inputs; 1 or more: a comes first.
int compare_access_info(std::uint32_t a, std::uint32_t b);

// Copies restrictions across the equalities of join pairs until nothing
// changes.
void propagate_restrictions(PlanningState& state, std::span<const std::uint16_t> slots);

// Plans the slots (every predicate filed in the state) into one plan.
ErrorCode plan_from_part(PlanningState& state, std::span<const std::uint16_t> slots, PlanPtr& out);

}  // namespace brenvox::sql
