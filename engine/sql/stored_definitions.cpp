// Rule conditions and view queries for the data-definition statements.
#include "engine/sql/stored_definitions.h"

#include "engine/base/error_codes.h"
#include "engine/sql/query_block.h"
#include "engine/sql/query_scope.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox::sql {

namespace {

// Parses a condition in its own outermost scope; it must be boolean.
ValueNode parse_rule(SqlCompiler& c, QueryScope& scope) {
  // The caller's scope is put back before the type test, so both returns leave the compiler as it
  // was; the scope set here is a local of the calling function and dies when that returns.
  QueryScope* saved = c.scope;
  c.scope = &scope;
  TableBitset referenced;
  SearchContext context{0, 0, &referenced, nullptr};
  ValueNode condition = parse_condition(c, context);
  c.scope = saved;
  // A null condition skips the test and is returned as it is, so a failed parse gets no second
  // error from here.
  if (condition && condition->type != kBooleanResult) {
    value_raise(err::kBooleanRequired);
    return nullptr;
  }
  return condition;
}

}  // namespace

ValueNode compile_rule_condition(SqlCompiler& c, const CatalogTable& table) {
  QueryScope scope;
  ScopeTable entry;
  entry.alias = table.name;
  entry.table = table;
  scope.tables.push_back(std::move(entry));
  scope.base_tables = 1;
  return parse_rule(c, scope);
}

ValueNode compile_domain_rule_condition(SqlCompiler& c, const RuleDomain& domain) {
  QueryScope scope;
  // The domain is set only while its condition is parsed. The scope gets no tables, unlike a table
  // rule's.
  const RuleDomain* saved = c.rule_domain;
  c.rule_domain = &domain;
  ValueNode condition = parse_rule(c, scope);
  c.rule_domain = saved;
  return condition;
}

std::unique_ptr<ExprHolder> compile_view_query(SqlCompiler& c) { return compile_query_block(c, nullptr); }

}  // namespace brenvox::sql
