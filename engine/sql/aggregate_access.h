// A lone aggregate answered by how its table is read: COUNT(*) of a whole
// table by a counting leaf, MIN or MAX of a column by an index that starts
// with it.
#pragma once

#include "engine/sql/access_facts.h"
#include "engine/sql/node_constructors.h"

namespace brenvox::sql {

// An aggregation of COUNT(*) alone over a bare table leaf is replaced by
// the leaf counting rows into the aggregate's result column.
void use_counting_leaf(PlanPtr& aggregation);

// MIN or MAX alone of a column of a bare table leaf: the leaf becomes a
// single-row index leaf of an index whose first key column is that column
// (for MAX a column without NULLs). MIN over an index range that starts
// above a value likewise reads one row.
void use_index_for_min_max(const AccessFacts& facts, const ExprHolder& holder, ExprNode& aggregation);

}  // namespace brenvox::sql
