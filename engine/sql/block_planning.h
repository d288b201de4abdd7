// Plans the FROM part of every query block of a statement (its own block,
// sub-queries, set operations) from the tables' access facts, and answers
// a lone COUNT(*), MIN or MAX by a counting leaf or an index leaf, and a
// statement that projects only an index's columns by that index. A block
// whose outer joins the planner cannot reorder without changing its rows
// keeps the order the statement wrote.
#pragma once

#include "engine/base/error_codes.h"
#include "engine/sql/access_facts.h"
#include "engine/sql/predicate_classes.h"

namespace brenvox::sql {

// The optimizer's virtual columns are numbered down from here, above the
// computed columns the compilers number up from 0.
constexpr std::uint16_t kFirstVirtualColumn = 0xFFFE;

// With described, the statement's own WHERE is filed as the query-block
// passes classified it, while it still stands as they left it.
ErrorCode plan_access_paths(ExprHolder& query, const AccessFacts& facts, const ClassifiedWhere* described = nullptr);

}  // namespace brenvox::sql
