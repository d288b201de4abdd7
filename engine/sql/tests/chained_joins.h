// Hand-built SELECT blocks for the optimizer's tests and benchmarks: the
// query tree the compiler makes for "SELECT t0.c1 FROM t0, t1, ... WHERE
// condition", its tables joined in slot order.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/search_condition.h"

namespace brenvox::sql::testing {

// A projection of column 1 of slot 0 over a restriction by the condition
// over the tables joined left-deep in slot order (each join's
// post-condition TRUE); table slot s names object 0x1003 + s of the database.
std::unique_ptr<ExprHolder> select_over_chained_joins(std::uint16_t tables, ValueNode condition,
                                                      std::uint32_t database);

}  // namespace brenvox::sql::testing
