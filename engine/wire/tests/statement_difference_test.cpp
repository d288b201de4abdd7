// The comparison that byte-order round trips rely on finds a change deep in
// a tree and names the node, and forgives only the operator bits that do
// not travel.
#include "engine/wire/tests/statement_difference.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/wire/tests/every_statement.h"

namespace brenvox::test_trees {
namespace {

SelectStatement& selected_in(StatementRecord& s) { return std::get<SelectStatement>(s); }
// The restriction under grouping, aggregation, projection and the set
// operation of every_node().
ExprNode& restriction_of(StatementRecord& s) {
  return *selected_in(s).query->plan->child->child->child->child->child;
}

TEST(StatementDifferenceTest, NamesTheFirstNodeThatDiffers) {
  struct Case {
    const char* what;
    std::function<void(StatementRecord&)> change;
    const char* expected;  // empty: the trees agree
  };
  const Case cases[] = {
      {"nothing changed", [](StatementRecord&) {}, ""},
      {"the type of an operand deep in a condition",
       [](StatementRecord& s) { restriction_of(s).condition->operands[0]->operands[0]->type = 0x6800; },
       "select.query.plan.child.child.child.child.child.condition.operands[0].operands[0].type: 32782 against 26624"},
      {"a table reference's key",
       [](StatementRecord& s) { selected_in(s).query->tables[2].table = 99; },
       "select.query.tables[2].table: 12 against 99"},
      {"a subquery that went missing",
       [](StatementRecord& s) { restriction_of(s).condition->operands[1]->operands[1]->subquery.reset(); },
       "select.query.plan.child.child.child.child.child.condition.operands[1].operands[1].subquery: present against absent"},
      {"the operator bits that do not travel",
       [](StatementRecord& s) { restriction_of(s).condition->op |= 0xBEEF; }, ""},
      {"a carried operator bit",
       [](StatementRecord& s) { restriction_of(s).condition->op ^= 1u << 23; },
       "select.query.plan.child.child.child.child.child.condition.op: 270139392 against 278528000"},
      {"another statement kind", [](StatementRecord& s) { s = DeleteStatement{}; },
       "statement kind: select against delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StatementRecord expected = every_node();
    StatementRecord actual = every_node();
    c.change(actual);
    EXPECT_EQ(statement_difference(expected, actual), c.expected);
  }
}

}  // namespace
}  // namespace brenvox::test_trees
