// How the dataserver is to read one base table: a scan, or an index range
// read followed by a fetch of the rows by row identifier. Every usable
// index is scored against the table's restrictions and join columns, the
// best one takes the predicates it can use, the rest stay in a filter
// above, and a sort is put on top when a join wants an order the index
// does not give.
#pragma once

#include "engine/base/error_codes.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/planning_state.h"

namespace brenvox::sql {

// At most this many indexes of one table are considered.
constexpr std::size_t kMaxIndexCandidates = 50;
// An index whose restricted leading columns are fewer than this share of
// its key (and that gives no join order) is not a candidate.
constexpr double kCandidateShare = 97.0 / 300.0;

struct IndexCandidate {
  const CatalogIndex* index = nullptr;
  bool unique = false;                // its columns cover a unique key of the table
  std::uint16_t range_count = 0;      // leading columns bound by "=" or a fixed-prefix pattern
  std::uint16_t equality_count = 0;   // leading columns bound by "="
  std::uint16_t any_count = 0;        // leading columns with any restriction
  std::uint16_t order_match = 0;      // key columns after the equality prefix that the join wants in order
  std::uint16_t equality_prefix = 0;  // columns bound by "=" before the first ordering column
  std::uint16_t key_length = 0;       // bytes of the key columns
  std::size_t key_count() const { return index->columns.size(); }
};

// A count of matching leading key columns, scored: m/k - 1/m + 1, doubled
// for a unique index matched whole.
double key_match_score(unsigned matched, unsigned key_count, bool unique);

// The number of candidates (0 with none or with the no-index flag) and
// the best of them.
int opt_estimate(const PlanningState& state, const TableAccessInfo& info, IndexCandidate* best);

// The access information of a slot: base table, restrictions, keys.
TableAccessInfo table_access_info(const PlanningState& state, std::uint16_t slot);

// The plan of one base table; its slot is placed.
ErrorCode plan_base_table(PlanningState& state, TableAccessInfo& info, PlanPtr& out);

// The plans of the two base tables of a join pair: the side whose index
// gives more of the join's order leads, and the other keeps an index only
// for what it restricts.
ErrorCode plan_base_table_pair(PlanningState& state, TableAccessInfo& a, TableAccessInfo& b, PlanPtr& plan_a,
                               PlanPtr& plan_b);

// Whether a plan yields at most one row per value of what it is joined by:
// a table filtered by literal equalities on a unique key, a join of such a
// table with one joined by a unique key, an aggregation without grouping.
bool predicate_covers_key(const PlanningState& state, const ExprNode& plan);

}  // namespace brenvox::sql
