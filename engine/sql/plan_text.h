// The text form of a query tree and its value trees, one plan node a line,
// for tests and plan dumps: "restriction (t0.c1 = 5)" over "table t0".
#pragma once

#include <string>

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

std::string plan_text(const ExprHolder& query);
std::string value_text(const OptimizerNode& value);

}  // namespace brenvox::sql
