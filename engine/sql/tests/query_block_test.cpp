// The query-block compiler and the search-condition parser over token
// streams built here, with operand values in a list and a small catalog:
// the trees and result descriptions they build, and the compile errors.
#include "engine/base/error_codes.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/tests/sql_test_support.h"

namespace brenvox::sql {
namespace {

using QueryBlockTest = SqlCompileTest;

// Compiles select 1 + 2, "ab"; with no FROM, so nothing lies below the projection. The sum is
// worked out while compiling and the item arrives as one literal, 3, not as an operator with two
// operands.
TEST_F(QueryBlockTest, TableLessSelectFoldsLiteralsIntoOneProjection) {
  auto h = compile({k(tok::kSelect), i(1), k(tok::kPlus), i(2), k(tok::kComma), s("ab"), k(tok::kSemicolon)});
  // ASSERT ends the test here when the compile gives no holder, since the lines below dereference
  // it. EXPECT would go on into a null pointer.
  ASSERT_TRUE(h) << g_raised;
  // The block's compiler stops at the first token that is not part of the block and leaves it for
  // its caller, so the semicolon is still the current token.
  EXPECT_EQ(rest_, tok::kSemicolon);
  ASSERT_EQ(h->plan->operation, PlanOperation::projection);
  EXPECT_EQ(h->plan->child, nullptr);
  ASSERT_EQ(h->plan->projections.size(), 2u);
  const OptimizerNode& three = *h->plan->projections[0].value;
  EXPECT_EQ(three.kind, ValueKind::literal);
  // The value is held as bytes (the three integers of the IN test take 12), so this compares the
  // first byte of the folded sum, not the whole integer.
  EXPECT_EQ(three.value[0], 3);
  EXPECT_EQ(std::string(h->result->columns[0].name), "expr1");
  EXPECT_EQ(std::string(h->result->columns[1].name), "expr2");
  EXPECT_EQ(h->result->columns[1].type, h->plan->projections[1].value->type);
  EXPECT_GT(h->result->row_size, 0u);
  EXPECT_TRUE(h->tables.empty());
}

// Two statements: select 1 where 1 = 2, which compiles, and select 1 where 1, which does not. The
// integer 1 is not taken as true; the condition must already have the boolean type.
TEST_F(QueryBlockTest, TableLessWhereMustBeABooleanConstant) {
  auto f = compile({k(tok::kSelect), i(1), k(tok::kWhere), i(1), k(tok::kAssign), i(2)});
  ASSERT_TRUE(f);
  // A condition known to be false still gets its restriction node, although there is no table
  // under it. The compiler does not drop the node or the statement.
  ASSERT_EQ(f->plan->child->operation, PlanOperation::restriction);
  EXPECT_EQ(f->plan->child->child, nullptr);
  // 1 = 2 is folded like arithmetic is, leaving a literal whose first byte is 0 for false.
  EXPECT_EQ(f->plan->child->condition->value[0], 0);
  EXPECT_FALSE(compile({k(tok::kSelect), i(1), k(tok::kWhere), i(1)}));
  EXPECT_EQ(g_raised, err::kBooleanRequired);
}

TEST_F(QueryBlockTest, WhereJoinsTheTablesItUsesFirst) {
  // select t.b from t, u where t.a = 5 or u.c > 1 order by u.c desc
  auto h = compile({k(tok::kSelect), n("t"), k(tok::kDot), n("b"), k(tok::kFrom), n("t"), k(tok::kComma), n("u"),
                    k(tok::kWhere), n("a"), k(tok::kAssign), i(5), k(tok::kOr), n("c"), k(tok::kGreater), i(1),
                    k(tok::kOrder), k(tok::kBy), n("c"), k(tok::kDesc)});
  // In the tokens a and c of the WHERE clause stand without their tables, unlike in the SQL above,
  // so compiling them also has to find the FROM entry that each belongs to.
  ASSERT_TRUE(h) << g_raised << " " << g_raised_text;
  ASSERT_EQ(h->tables.size(), 2u);
  // The list keeps the order of FROM: t is entry 0 and u is entry 1. Column references in the plan
  // name a table by this index, not by its catalog number.
  EXPECT_EQ(h->tables[1].table, 0x2003u);
  ASSERT_EQ(h->plan->operation, PlanOperation::sort);
  EXPECT_EQ(h->plan->order[0].descending, 1);
  // Index 1 is u, the table that holds c.
  EXPECT_EQ(h->plan->order[0].table, 1);
  const ExprNode& projection = *h->plan->child;
  ASSERT_EQ(projection.operation, PlanOperation::projection);
  EXPECT_EQ(projection.projections.size(), 2u);  // b, and c hidden for the order
  // The sort works on the rows of the projection below it, so its key must be among them even when
  // it is not selected. Of the 2 projected columns 1 is hidden, which leaves b as the one column
  // asked for.
  EXPECT_EQ(h->result->hidden, 1);
  const ExprNode& restriction = *projection.child;
  ASSERT_EQ(restriction.operation, PlanOperation::restriction);
  // The OR needs a column of both tables, so neither side can be filtered alone: the restriction
  // has to sit above the join, where a row holds t.a and u.c together.
  EXPECT_EQ(restriction.child->operation, PlanOperation::join);
  // The literal compared with an integer column is already of its type.
  const OptimizerNode& equal = *restriction.condition->operands[0];
  EXPECT_EQ(equal.operands[1]->type, type_word_of(SC_SIGNED, 4));
  EXPECT_EQ(std::string(h->result->columns[0].name), "b");
}

TEST_F(QueryBlockTest, AggregatesWithGroupingCarryTheirColumns) {
  // select a, count(*), sum(a) from t group by a having count(*) > 1
  auto h = compile({k(tok::kSelect), n("a"), k(tok::kComma), k(tok::kCount), k(tok::kLParen), k(tok::kStar),
                    k(tok::kRParen), k(tok::kComma), k(tok::kSum), k(tok::kLParen), n("a"), k(tok::kRParen),
                    k(tok::kFrom), n("t"), k(tok::kGroup), k(tok::kBy), n("a"), k(tok::kHaving), k(tok::kCount),
                    k(tok::kLParen), k(tok::kStar), k(tok::kRParen), k(tok::kGreater), i(1)});
  ASSERT_TRUE(h) << g_raised << " " << g_raised_text;
  // From the top down the plan is projection, restriction for HAVING, aggregation, grouping.
  // HAVING tests count(*), so its restriction must come after the aggregates are computed.
  ASSERT_EQ(h->plan->operation, PlanOperation::projection);
  const ExprNode& having = *h->plan->child;
  ASSERT_EQ(having.operation, PlanOperation::restriction);
  const ExprNode& aggregation = *having.child;
  ASSERT_EQ(aggregation.operation, PlanOperation::group_aggregation);
  // The two count(*) are not shared: HAVING gets an entry of its own. The plain column a also
  // needs one, because the nodes above take their values from what the aggregation gives out.
  ASSERT_EQ(aggregation.aggregates.size(), 4u);  // count, sum, having's count, carried a
  EXPECT_EQ(aggregation.aggregates[0].function, kCount);
  // Carried columns follow the real aggregates, so a is last, at index 3, although it is the first
  // item selected.
  EXPECT_EQ(aggregation.aggregates[3].function, kCarryColumn);
  EXPECT_EQ(aggregation.child->operation, PlanOperation::grouping);
  // The slot ties the aggregation to the grouping under it, so the two numbers must stay equal
  // whenever either is changed.
  EXPECT_EQ(aggregation.group_slot, aggregation.child->group_slot);
  // The number in a made-up name is the item's place in the select list. count(*) is the first
  // item without a name but the second item, hence expr2.
  EXPECT_EQ(std::string(h->result->columns[1].name), "expr2");
}

TEST_F(QueryBlockTest, BareAggregatesNeedNoProjection) {
  auto h = compile({k(tok::kSelect), k(tok::kCount), k(tok::kLParen), k(tok::kStar), k(tok::kRParen),
                    k(tok::kFrom), n("t")});
  ASSERT_TRUE(h) << g_raised;
  // Without GROUP BY the node is a plain aggregation, not a group_aggregation. Its single result
  // is already the row wanted, so it is the top of the plan.
  EXPECT_EQ(h->plan->operation, PlanOperation::aggregation);
  EXPECT_EQ(h->plan->aggregates.size(), 1u);
}

TEST_F(QueryBlockTest, CorrelatedSubqueryReachesTheOuterBlock) {
  // select a from t where exists (select c from u where u.a = t.a)
  auto h = compile({k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), k(tok::kExists),
                    k(tok::kLParen), k(tok::kSelect), n("c"), k(tok::kFrom), n("u"), k(tok::kWhere), n("u"),
                    k(tok::kDot), n("a"), k(tok::kAssign), n("t"), k(tok::kDot), n("a"), k(tok::kRParen)});
  ASSERT_TRUE(h) << g_raised << " " << g_raised_text;
  const OptimizerNode& exists = *h->plan->child->condition;
  ASSERT_EQ(exists.operands[0]->kind, ValueKind::subquery);
  // The sub-query's plan is a projection over its own restriction; the child is that restriction,
  // which holds u.a = t.a.
  const ExprNode& inner = *exists.operands[0]->subquery->plan->child;
  const OptimizerNode& outer_ref = *inner.condition->operands[1];
  // The inner FROM has only u, so t is looked for in the enclosing block. The reference gets a
  // kind of its own, because its value comes from the outer row and not from a table of the inner
  // plan.
  EXPECT_EQ(outer_ref.kind, ValueKind::outer_column);
  // Level 0 is the block of the outer select, where t is listed.
  EXPECT_EQ(outer_ref.scope_level, 0);
}

TEST_F(QueryBlockTest, InListIsOneArrayOfTheColumnsType) {
  auto h = compile({k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), n("a"), k(tok::kIn),
                    k(tok::kLParen), i(1), k(tok::kComma), i(2), k(tok::kComma), i(3), k(tok::kRParen)});
  ASSERT_TRUE(h) << g_raised;
  const OptimizerNode& in = *h->plan->child->condition;
  ASSERT_EQ(in.operands[1]->kind, ValueKind::array_literal);
  EXPECT_EQ(in.operands[1]->count, 3u);
  // The elements are packed end to end in the column's type: 3 integers of 4 bytes make 12. One
  // array node stands for the list instead of three literal nodes.
  EXPECT_EQ(in.operands[1]->value.size(), 12u);
}

// {a, b} = ANY (SELECT a, c FROM u): one composite comparison (bit 26) of
// the list against the sub-query; b takes the integer type of column c.
TEST_F(QueryBlockTest, BraceListAgainstSubqueryComparesElementWise) {
  auto h = compile({k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), k(tok::kLBrace), n("a"),
                    k(tok::kComma), n("b"), k(tok::kRBrace), k(tok::kAssign), k(tok::kAny), k(tok::kLParen),
                    k(tok::kSelect), n("a"), k(tok::kComma), n("c"), k(tok::kFrom), n("u"), k(tok::kRParen)});
  ASSERT_TRUE(h) << g_raised;
  const OptimizerNode& any = *h->plan->child->condition;
  EXPECT_TRUE(op_composite(any.op));
  ASSERT_EQ(any.operands.size(), 2u);
  const OptimizerNode& list = *any.operands[0];
  ASSERT_EQ(list.kind, ValueKind::list);
  ASSERT_EQ(list.operands.size(), 2u);
  // Elements pair with the sub-query's columns by position: a with a, b with c. b is a text
  // column, so a signed type here shows that it was converted.
  EXPECT_EQ(type_storage(list.operands[1]->type), SC_SIGNED);
  EXPECT_EQ(any.operands[1]->kind, ValueKind::subquery);
}

// Nested lists flatten, and a list in the select list gives one item per
// element.
TEST_F(QueryBlockTest, BraceListsFlattenIntoItems) {
  auto h = compile({k(tok::kSelect), k(tok::kLBrace), n("a"), k(tok::kComma), k(tok::kLBrace), n("b"), k(tok::kComma),
                    i(1), k(tok::kRBrace), k(tok::kRBrace), k(tok::kFrom), n("t")});
  ASSERT_TRUE(h) << g_raised;
  // {a, {b, 1}} gives the items a, b and 1; the inner braces leave no item of their own.
  EXPECT_EQ(h->result->columns.size(), 3u);
}

TEST_F(QueryBlockTest, DerivedTableIsRenumberedIntoTheBlock) {
  // select c, d.x, d.n from u, (select a x, count(*) n from t group by a) d where d.x = c
  auto h = compile({k(tok::kSelect), n("c"), k(tok::kComma), n("d"), k(tok::kDot), n("x"), k(tok::kComma), n("d"),
                    k(tok::kDot), n("n"), k(tok::kFrom), n("u"), k(tok::kComma), k(tok::kLParen), k(tok::kSelect),
                    n("a"), n("x"), k(tok::kComma), k(tok::kCount), k(tok::kLParen), k(tok::kStar), k(tok::kRParen),
                    n("n"), k(tok::kFrom), n("t"), k(tok::kGroup), k(tok::kBy), n("a"), k(tok::kRParen), n("d"),
                    k(tok::kWhere), n("d"), k(tok::kDot), n("x"), k(tok::kAssign), n("c")});
  ASSERT_TRUE(h) << g_raised << " " << g_raised_text;
  // The derived table has no entry itself. The base table inside it is added to the outer list
  // instead: u is 0, and t, which was 0 in its own block, becomes 1.
  ASSERT_EQ(h->tables.size(), 2u);
  EXPECT_EQ(h->tables[0].table, 0x2003u);
  EXPECT_EQ(h->tables[1].table, 0x1003u);
  const ExprNode& projection = *h->plan;
  ASSERT_EQ(projection.projections.size(), 3u);
  EXPECT_EQ(projection.projections[1].table, 1);  // t's a, now base table 1
  EXPECT_EQ(projection.projections[2].table, kComputedTable);
  EXPECT_EQ(projection.projections[2].column, 2);  // the count's slot 1, past this block's first slot
  // The outer block names these columns by the aliases given inside the derived table, not by a or
  // a made-up name.
  EXPECT_EQ(std::string(h->result->columns[1].name), "x");
  EXPECT_EQ(std::string(h->result->columns[2].name), "n");
  const ExprNode& restriction = *projection.child;
  ASSERT_EQ(restriction.operation, PlanOperation::restriction);
  const ExprNode& joined = *restriction.child;
  ASSERT_EQ(joined.operation, PlanOperation::join);
  EXPECT_EQ(joined.child->leaf.table_slot, 0);
  // The derived plan hangs under the join as its second input with its top node kept, so the
  // aggregation is one step further down.
  const ExprNode& aggregation = *joined.second_child->child;
  ASSERT_EQ(aggregation.operation, PlanOperation::group_aggregation);
  // The new number has to reach each place in the derived plan that names a table: the grouping
  // column here and the leaf below. One left at 0 would read u instead of t.
  EXPECT_EQ(aggregation.child->group_columns[0].table, 1);
  EXPECT_EQ(aggregation.child->child->leaf.table_slot, 1);
  // Both slots must move together when the derived plan is renumbered.
  EXPECT_EQ(aggregation.group_slot, aggregation.child->group_slot);
}

// One statement that must not compile, with the code it must raise; the text only labels a
// failure.
struct ErrorCase {
  const char* what;
  std::vector<Token> tokens;
  ErrorCode code;
};

TEST_F(QueryBlockTest, CompileErrorsCarryTheirCodes) {
  // Some cases turn on a detail. ORDER BY a, 1 repeats a column because 1 means the first selected
  // item, which is a. ORDER BY 2 is out of range with one item selected. A derived table cannot
  // use c of the u beside it, while a sub-query in WHERE can reach outward.
  const std::vector<ErrorCase> cases = {
      {"no column of the table selected", {k(tok::kSelect), i(1), k(tok::kFrom), n("t")}, err::kNoColumnsSelected},
      {"unknown column", {k(tok::kSelect), n("zz"), k(tok::kFrom), n("t")}, err::kUnknownColumn},
      {"unknown alias", {k(tok::kSelect), n("q"), k(tok::kDot), n("a"), k(tok::kFrom), n("t")}, err::kUnknownAlias},
      {"repeated alias", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kComma), n("t")}, err::kAliasRepeated},
      {"order number out of range",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kOrder), k(tok::kBy), i(2)}, err::kOrderNumberRange},
      {"order column repeated",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kOrder), k(tok::kBy), n("a"), k(tok::kComma), i(1)},
       err::kOrderRepeated},
      {"where not boolean", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), n("a")}, err::kBooleanRequired},
      {"having without a column",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kGroup), k(tok::kBy), n("a"), k(tok::kHaving), i(1),
        k(tok::kAssign), i(1)},
       err::kNoColumnInRow},
      {"NULL in a value list",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), n("a"), k(tok::kIn), k(tok::kLParen), i(1),
        k(tok::kComma), null_int(), k(tok::kRParen)},
       err::kNullInList},
      {"sum of text", {k(tok::kSelect), k(tok::kSum), k(tok::kLParen), n("b"), k(tok::kRParen), k(tok::kFrom), n("t")},
       err::kAggregateType},
      {"like on a number", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), n("a"), k(tok::kLike), s("1%")},
       err::kLikeType},
      {"like against NULL",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), n("b"), k(tok::kLike),
        {tok::kValuePlaceholder, {}, value_new_null(type_word_of(SC_VARCHAR, 0))}},
       err::kLikeNull},
      {"derived table sees no enclosing column",
       {k(tok::kSelect), n("c"), k(tok::kFrom), n("u"), k(tok::kComma), k(tok::kLParen), k(tok::kSelect), n("c"),
        k(tok::kFrom), n("t"), k(tok::kRParen), n("d")},
       err::kUnknownColumn},
      {"derived alias repeated",
       {k(tok::kSelect), n("c"), k(tok::kFrom), n("u"), k(tok::kComma), k(tok::kLParen), k(tok::kSelect), n("a"),
        k(tok::kFrom), n("t"), k(tok::kRParen), n("u")},
       err::kAliasRepeated},
      {"group by a column of another block", {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kGroup), k(tok::kBy), n("c")},
       err::kUnknownColumn},
      {"list with an alias",
       {k(tok::kSelect), k(tok::kLBrace), n("a"), k(tok::kComma), n("b"), k(tok::kRBrace), n("x"), k(tok::kFrom), n("t")},
       err::kCompositeAlias},
      {"list against a simple value",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), k(tok::kLBrace), n("a"), k(tok::kComma), n("b"),
        k(tok::kRBrace), k(tok::kAssign), i(1)},
       err::kComponentCountMismatch},
      {"three elements against two columns",
       {k(tok::kSelect), n("a"), k(tok::kFrom), n("t"), k(tok::kWhere), k(tok::kLBrace), n("a"), k(tok::kComma), n("b"),
        k(tok::kComma), i(3), k(tok::kRBrace), k(tok::kIn), k(tok::kLParen), k(tok::kSelect), n("a"), k(tok::kComma),
        n("c"), k(tok::kFrom), n("u"), k(tok::kRParen)},
       err::kComponentCountMismatch},
      {"arithmetic on a list",
       {k(tok::kSelect), n("a"), k(tok::kPlus), k(tok::kLBrace), i(1), k(tok::kComma), i(2), k(tok::kRBrace),
        k(tok::kFrom), n("t")},
       err::kCompositeOperation},
  };
  for (const ErrorCase& c : cases) {
    // Cleared for each case so that the code read below belongs to it. Neighbouring cases can
    // expect the same code, as the two on component counts do, and a code left from the first
    // would hide that the second raised none.
    g_raised = 0;
    EXPECT_FALSE(compile(c.tokens)) << c.what;
    EXPECT_EQ(g_raised, c.code) << c.what;
  }
}

TEST_F(QueryBlockTest, TooManyFromEntries) {
  std::vector<Token> tokens = {k(tok::kSelect), k(tok::kStar), k(tok::kFrom)};
  // The bound is inclusive, so the list gets kMaxFromEntries + 1 entries, one more than fits.
  for (int j = 0; j <= kMaxFromEntries; ++j) {
    if (j) tokens.push_back(k(tok::kComma));
    tokens.push_back(n("t"));
    // Each entry is the same table under its own alias x0, x1 and so on. Without them the second t
    // would already fail with kAliasRepeated and the limit would not be reached.
    tokens.push_back(n(("x" + std::to_string(j)).c_str()));
  }
  EXPECT_FALSE(compile(tokens));
  EXPECT_EQ(g_raised, err::kTooManyTables);
}

}  // namespace
}  // namespace brenvox::sql
