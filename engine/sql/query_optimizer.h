// The optimizer's entry for one compiled statement: every value tree of
// the query tree and of its sub-queries is simplified in place, then the
// joins and access paths are planned. A
// statement with sub-queries nested more than nine levels deep, or with
// more tables and derived tables than the 256 slots a statement has, is
// refused with "Optimizer: too many joins".
#pragma once

#include "engine/sql/access_facts.h"
#include "engine/sql/simplify_nodes.h"
#include "engine/wire/query_tree.h"
#include "engine/wire/statement_records.h"

namespace brenvox::sql {

// Sub-queries may nest this many levels below the statement.
constexpr unsigned kMaxSubqueryDepth = 9;
// Table slots of one statement, nested and derived tables included.
constexpr unsigned kMaxTableSlots = 256;

// A SELECT, UPDATE, DELETE or INSERT ... SELECT; 0 or a code (not raised).
// An UPDATE or DELETE whose WHERE becomes TRUE changes all rows, without
// a WHERE tree. With the tables' access facts, the WHERE of a change gets
// its access path (an indexed column read through its index) and the
// query of an INSERT ... SELECT is planned as a SELECT's.
ErrorCode optimize_statement(StatementRecord& statement, const AccessFacts* facts = nullptr);
// Simplification only (the WHERE of a change before it is planned).
ErrorCode optimize_query(ExprHolder& query);
// A SELECT's query: optimize_query, then the passes over its query blocks
// (WHERE predicates classified, outer joins made inner where WHERE rejects
// their NULL rows, sub-queries unnested into joins); with the tables'
// access facts, the FROM parts are planned as well.
ErrorCode optimize_select_query(ExprHolder& query, const AccessFacts* facts = nullptr);

// A sub-query one level below the walk of the value that holds it.
ErrorCode optimize_subquery(ExprHolder& query, const WalkContext& holder);

}  // namespace brenvox::sql
