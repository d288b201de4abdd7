// Simplification of value trees: constants folded, operands put into one
// canonical order, algebraic and logical identities applied, OR-chains of
// equalities turned into IN lists, redundant conversions removed, repeated
// until nothing changes. A rewrite never changes the rows a query gives:
// rules that would turn NULL into a value apply only where that is proven
// not to matter (see WalkContext).
#pragma once

#include "engine/sql/simplify_nodes.h"

namespace brenvox::sql {

// Simplifies the tree in place (it may replace the node). 0 or a code; the
// tree stays valid after an error.
ErrorCode opt_walk_tree(ValueNode& node, const WalkContext& context);

// The rules of one group of operators, each over one operator node and its
// operands; they set changed when they rewrote something.
ErrorCode simplify_arithmetic(ValueNode& node, bool& changed);
ErrorCode simplify_comparison(ValueNode& node, bool& changed);
ErrorCode simplify_list_comparison(ValueNode& node, bool& changed);
ErrorCode simplify_expression(ValueNode& node, bool& changed, const WalkContext& context);

// Sorts an array literal's values and drops duplicates, once.
void sort_array_values(OptimizerNode& array);

}  // namespace brenvox::sql
