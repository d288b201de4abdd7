// The condition that an UPDATE's or DELETE's WHERE applies to the rows of
// its table, read back from the WHERE's plan: once planned, part of it sits
// in an index leaf and the rest in the filters above.
#pragma once

#include "engine/base/error_codes.h"
#include "engine/sql/node_allocator.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// A copy of the AND of every filter's and index leaf's condition in the
// WHERE's plan (null when there is none). 0 or the copy's code.
ErrorCode copy_change_condition(NodeAllocator& nodes, std::unique_ptr<OptimizerNode>& out, const ExprHolder& where);

}  // namespace brenvox::sql
