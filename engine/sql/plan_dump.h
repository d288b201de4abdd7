// Plan dumps for tests and for looking at what the optimizer chose: when
// BRENVOX_PLAN_DUMP names a file, the plan of every statement sent to a
// dataserver is appended to it as text.
#pragma once

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// statement: "select", "update", "delete" or "insert".
void dump_plan_if_asked(const char* statement, const ExprHolder* query);

}  // namespace brenvox::sql
