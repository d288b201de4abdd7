// What the dataserver keeps of two data-definition statements, compiled
// from their tokens: a rule's condition over one row of its table or over
// the value of its domain, and a view's query with the columns it shows.
#pragma once

#include <memory>

#include "engine/sql/query_catalog.h"
#include "engine/sql/search_condition.h"

namespace brenvox::sql {

// The condition at the reader, with the table's columns in scope (as base
// table 0); null after raising. A condition must be boolean.
ValueNode compile_rule_condition(SqlCompiler& c, const CatalogTable& table);

// The condition at the reader over the value of a domain, which it names
// by the domain's name; null after raising. A condition must be boolean.
ValueNode compile_domain_rule_condition(SqlCompiler& c, const RuleDomain& domain);

// The query at the reader (standing on SELECT), its result description
// kept; null after raising.
std::unique_ptr<ExprHolder> compile_view_query(SqlCompiler& c);

}  // namespace brenvox::sql
