// Sub-queries of a WHERE turned into joins with derived tables, so that
// the backend can order them with the block's own tables. The sub-query's
// tables join the block's table list; a correlation by equalities with the
// enclosing block becomes a derived table grouped on the sub-query's
// correlated columns and joined on them, so that each row of the block
// meets at most one row of it and no row is repeated:
//   x IN (SELECT y ...)            a join on x = y (y grouped);
//   EXISTS (... WHERE y = x)       a join on x = y;
//   NOT EXISTS (... WHERE y = x)   an outer join on x = y, y IS NULL;
//   x > ANY (SELECT y ...)         x > MIN(y) (MAX for <);
//   x op (SELECT MAX(y) ...)       x op the derived table's MAX(y).
// Forms whose SQL NULL results a join cannot keep stay sub-queries: NOT IN
// and every ALL (an empty or NULL-holding sub-query answers them TRUE or
// unknown), and a correlated COUNT (0 where no row matches).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/predicate_classes.h"

namespace brenvox::sql {

// The block a WHERE belongs to.
struct UnnestingScope {
  ExprHolder& holder;  // unnested tables join its table list
  unsigned level;      // its scope level: correlated references to it become its columns
  std::unique_ptr<ExprNode>& from;  // the WHERE's child: each derived table joins it
};

// Rewrites the predicates on sub-queries that have a join form; the
// predicates of the joins take their place.
void unnest_subqueries(UnnestingScope& scope, BlockPredicates& predicates);

}  // namespace brenvox::sql
