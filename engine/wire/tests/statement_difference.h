// A node-by-node comparison of two statement records, for tests whose trees
// travel a road where their byte layout may legitimately change (a peer of
// the other byte order) and must come back the same in meaning.
#pragma once

#include <string>

#include "engine/wire/statement_records.h"

namespace brenvox::test_trees {

// The first place where the two records differ, as the path from the
// statement to the node and its field with both values, for instance
// "select.query.plan.child.condition.operands[1].type: 16397 against 1744830468";
// empty when they agree. Operator words are compared by the bits that
// travel between byte orders.
std::string statement_difference(const StatementRecord& expected, const StatementRecord& actual);

}  // namespace brenvox::test_trees
