// The passes over the query blocks of a SELECT, after simplification: the
// WHERE condition of each block is split into classified predicates, outer
// joins that the WHERE makes inner become inner joins, sub-queries are
// unnested into joins with derived tables, and the predicates left over go
// back into the WHERE. A WHERE left with nothing to test disappears, and
// a derived table that only passes columns on merges into its block.
#pragma once

#include "engine/base/error_codes.h"
#include "engine/sql/predicate_classes.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// 0 or a code; the query stays valid after an error. With kept, the
// statement's own WHERE is described there when planning may file its
// predicates as the passes classified them.
ErrorCode optimize_query_blocks(ExprHolder& query, ClassifiedWhere* kept = nullptr);

}  // namespace brenvox::sql
