// Outer joins that the WHERE condition makes inner. A table on the side of
// an outer join that is filled with NULLs when it has no match loses those
// rows anyway when another WHERE predicate can never be TRUE for a NULL
// column of that table; the join then becomes an inner one (`*=` and `=*`
// become `=`, `*=*` keeps only the other side). A join made inner rejects
// NULLs itself, so the rule repeats until nothing changes.
#pragma once

#include "engine/sql/predicate_classes.h"

namespace brenvox::sql {

void simplify_outer_joins(BlockPredicates& predicates);

// Whether a condition of the block (not of its sub-queries) holds an
// outer-join comparison: its WHERE and joins then do not commute.
bool block_has_outer_join(const ExprNode& root);

}  // namespace brenvox::sql
