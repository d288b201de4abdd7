// Deep copies of value trees and query trees, for the optimizer's rewrites
// that need a second copy of an expression or a sub-query.
#pragma once

#include "engine/base/error_codes.h"
#include "engine/sql/node_allocator.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// Copies a value tree into destination (null for a null source). What a
// copy keeps: the kind and type (flags 0); for columns the slot, column and
// auxiliary word (domain 0); for outer columns the slot and column in the
// enclosing block; literal values whole; sub-queries with a deep copy of
// their query tree; operators, conversions and lists with deep copies of
// their operands (links and list domains 0). Returns 0, -12455 for a node
// of an unknown kind, or -12593 when memory runs out; after a failure the
// destination holds the part copied so far.
ErrorCode copy_tree(NodeAllocator& a, std::unique_ptr<OptimizerNode>& destination,
                    const OptimizerNode* source);

// Copies a query tree with every field and its value trees as copy_tree
// does; the same results.
ErrorCode expr_tree_copy(NodeAllocator& a, std::unique_ptr<ExprNode>& destination, const ExprNode* source);

}  // namespace brenvox::sql
