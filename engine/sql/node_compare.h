// A total order on value trees, with which the optimizer recognises equal
// expressions and puts operands into one canonical order. Lists sort first
// and literals last; sub-queries never compare equal, not even to
// themselves.
#pragma once

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// Negative, 0 for equal trees, or positive.
int expr_node_compare(const OptimizerNode& a, const OptimizerNode& b);

}  // namespace brenvox::sql
