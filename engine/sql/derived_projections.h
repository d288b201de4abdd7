// Derived tables that only pass columns on. A query in FROM whose select
// list names columns of its own tables (no computed value, no grouping)
// merges into its block: the block already reads those columns by their
// (table, column) numbers, and the derived table's tables, joins and WHERE
// become the block's. Not done in a block with outer joins, whose rows
// would change when a derived table's WHERE or joins moved out of it.
#pragma once

#include <memory>

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// True when the projection at slot, a derived table of the block whose
// root is block_root, was merged (its child now stands at slot).
bool merge_derived_projection(std::unique_ptr<ExprNode>& slot, const ExprNode& block_root);

}  // namespace brenvox::sql
