// The simplification rules as a table: each case is a value tree, the
// context it stands in, and the text of the tree after the walk. The NULL
// cases show where a rule is held back because it would change a result.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/error_codes.h"
#include "engine/sql/expression_simplifier.h"
#include "engine/sql/plan_text.h"
#include "engine/values/litcalc.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace brenvox::sql {
namespace {

// Runs the simplifier's tree walk over small value trees built by hand and compares the text of
// the tree afterwards with the text expected. Short builder functions make the leaves and combine
// them through op(), and the table of cases pairs each tree with the context it stands in. The
// walk rewrites the tree it is given, so a tree is built anew for its case. Two further tests
// cover trees for which the walk must answer an error.
const TypeWord kInt = type_word_of(SC_SIGNED, 4);
const TypeWord kFloat = type_word_of(SC_FLOAT, 8);
const TypeWord kText = type_word_of(SC_VARCHAR, 12);

// The second and third arguments are the table slot and the column number, which the expected
// texts show: x is t0.c1, y is t1.c2, f is t0.c3 and name is t0.c4.
ValueNode x() { return column_node(kInt, 0, 1, 0); }
ValueNode y() { return column_node(kInt, 1, 2, 0); }
ValueNode f() { return column_node(kFloat, 0, 3, 0); }
ValueNode name() { return column_node(kText, 0, 4, 0); }
ValueNode lit(std::int32_t v) { return integer_literal(kInt, v); }
// A NULL that still has the integer type, so that a comparison with x has operands of one type.
// The value record serves only to make the node and is released before the node is returned.
ValueNode null_int_node() {
  ValueRecord* v = value_new_null(kInt);
  ValueNode n = literal_node(*v);
  value_release(v);
  return n;
}
ValueNode real(double d) {
  ValueRecord* v = value_new_float(d);
  ValueNode n = literal_node(*v);
  value_release(v);
  return n;
}
ValueNode text(const char* s) {
  ValueRecord* v = value_new_string(SC_VARCHAR, s, -1);
  // Converted to the type of the name column, so both sides of a LIKE or a comparison have the
  // same type.
  ValueRecord* typed = value_convert(kText, v);
  ValueNode n = literal_node(*typed);
  value_release(typed);
  return n;
}
ValueNode op(OperatorWord w, ValueNode a, ValueNode b = nullptr) {
  const bool arithmetic = op_group(w) == kArithmetic;
  const TypeWord type = arithmetic ? a->type : kBooleanResult;
  return operator_of(type, w, std::move(a), std::move(b));
}
ValueNode eq(ValueNode a, ValueNode b) { return op(op_word::kEqual, std::move(a), std::move(b)); }
ValueNode ne(ValueNode a, ValueNode b) { return op(op_word::kNotEqual, std::move(a), std::move(b)); }
ValueNode both(ValueNode a, ValueNode b) { return op(op_word::kAnd, std::move(a), std::move(b)); }
ValueNode either(ValueNode a, ValueNode b) { return op(op_word::kOr, std::move(a), std::move(b)); }
ValueNode negation(ValueNode a) { return op(op_word::kNot, std::move(a)); }
// op() takes two operands at most, so the upper bound is appended afterwards. The operands must
// stand in the order value, low, high.
ValueNode between(ValueNode a, ValueNode low, ValueNode high) {
  ValueNode n = op(op_word::kBetween, std::move(a), std::move(low));
  n->operands.push_back(std::move(high));
  return n;
}
// The first argument of make_operator is the number of operands; the negation in the table of
// cases passes 1.
ValueNode plus(ValueNode a, ValueNode b) { return op(make_operator(2, kArithmetic, kAddCode), std::move(a), std::move(b)); }
ValueNode minus(ValueNode a, ValueNode b) {
  return op(make_operator(2, kArithmetic, kSubtractCode), std::move(a), std::move(b));
}
ValueNode times(ValueNode a, ValueNode b) {
  return op(make_operator(2, kArithmetic, kMultiplyCode), std::move(a), std::move(b));
}
// Makes one node for the whole list, with the values' bytes laid end to end and their number in
// count. The values stay as given, unsorted and with repeats, because sorting them is one of the
// rules under test. An empty list gives count 0 and no bytes but keeps the integer type.
ValueNode values(std::initializer_list<std::int32_t> list) {
  auto array = std::make_unique<OptimizerNode>();
  array->kind = ValueKind::array_literal;
  array->type = kInt;
  for (std::int32_t v : list) {
    ValueNode one = lit(v);
    array->value.insert(array->value.end(), one->value.begin(), one->value.end());
  }
  array->count = static_cast<std::uint32_t>(list.size());
  return array;
}
// A value that is never NULL but is not a literal: a conversion of one.
ValueNode never_null() {
  auto conversion = std::make_unique<OptimizerNode>();
  conversion->kind = ValueKind::conversion;
  conversion->type = kFloat;
  conversion->operands.push_back(lit(3));
  return conversion;
}

// A WHERE drops a row whose condition is unknown just as it drops one that is FALSE, so there the
// walk may replace unknown by FALSE. As a value the two differ: x <> x becomes FALSE under kWhere
// but stays as written under kValue.
constexpr WalkContext kWhere{true, 0};
constexpr WalkContext kValue{false, 0};

struct Case {
  const char* what;
  // A function and not a tree, because the table is const while the walk changes the tree it gets.
  std::function<ValueNode()> tree;
  WalkContext context;
  const char* expected;
};

// For a NULL x, x * 0 is NULL and not 0, so the product stays. NOT (x = 1 AND x = 2) is then
// unknown and drops the row; folding the inner part to FALSE would make it TRUE and keep the row.
// So the leave to treat unknown as FALSE must end at a NOT. Float constants stay apart because
// float addition depends on its order. BETWEEN 40 AND 10 is turned round, but a column as bound
// leaves the order open. (a AND b) OR (a AND d) takes two rules: a is factored out, then y = 2 OR
// y = 3 becomes an IN list.
const Case kCases[] = {
    // Constants and canonical order.
    {"literal compared first is mirrored", [] { return op(op_word::kLess, lit(5), x()); }, kWhere, "(t0.c1 > 5)"},
    {"(x + 1) + 2", [] { return plus(plus(x(), lit(1)), lit(2)); }, kValue, "(t0.c1 + 3)"},
    {"(x - 1) - 2", [] { return minus(minus(x(), lit(1)), lit(2)); }, kValue, "(t0.c1 - 3)"},
    {"(5 - x) + 3 stays", [] { return plus(minus(lit(5), x()), lit(3)); }, kValue, "((5 - t0.c1) + 3)"},
    {"2 + x", [] { return plus(lit(2), x()); }, kValue, "(t0.c1 + 2)"},
    {"x * 1", [] { return times(x(), lit(1)); }, kValue, "t0.c1"},
    {"x * -1", [] { return times(x(), lit(-1)); }, kValue, "-t0.c1"},
    {"x + 0", [] { return plus(x(), lit(0)); }, kValue, "t0.c1"},
    {"(x * 2) * 3", [] { return times(times(x(), lit(2)), lit(3)); }, kValue, "(t0.c1 * 6)"},
    {"-(-x)", [] { return op(make_operator(1, kArithmetic, kNegateCode), op(make_operator(1, kArithmetic, kNegateCode), x())); },
     kValue, "t0.c1"},
    {"x + x", [] { return plus(x(), x()); }, kValue, "(t0.c1 * 2)"},
    // NULL holds back the identities that would give it a value.
    {"x * 0 keeps a NULL x", [] { return times(x(), lit(0)); }, kValue, "(t0.c1 * 0)"},
    {"x - x keeps a NULL x", [] { return minus(x(), x()); }, kValue, "(t0.c1 - t0.c1)"},
    {"x = x keeps a NULL x", [] { return eq(x(), x()); }, kWhere, "(t0.c1 = t0.c1)"},
    {"x <> x is FALSE in a WHERE", [] { return ne(x(), x()); }, kWhere, "FALSE"},
    {"x <> x keeps unknown elsewhere", [] { return ne(x(), x()); }, kValue, "(t0.c1 <> t0.c1)"},
    {"v = v of a value never NULL", [] { return eq(never_null(), never_null()); }, kValue, "TRUE"},
    {"x = NULL is unknown", [] { return eq(x(), null_int_node()); }, kValue, "NULL"},
    {"NOT (x = NULL) stays unknown", [] { return negation(eq(x(), null_int_node())); }, kWhere, "NOT NULL"},
    {"x = 1 AND x = 2 is FALSE in a WHERE", [] { return both(eq(x(), lit(1)), eq(x(), lit(2))); }, kWhere, "FALSE"},
    {"x = 1 AND x = 2 under NOT is not FALSE",
     [] { return negation(both(eq(x(), lit(1)), eq(x(), lit(2)))); }, kWhere, "((t0.c1 <> 1) OR (t0.c1 <> 2))"},
    // IN lists.
    {"x = 1 OR x = 2 OR x = 3",
     [] { return either(either(eq(x(), lit(3)), eq(x(), lit(1))), eq(x(), lit(2))); }, kWhere, "(t0.c1 IN (1, 2, 3))"},
    {"x <> 1 AND x <> 2", [] { return both(ne(x(), lit(2)), ne(x(), lit(1))); }, kWhere, "(t0.c1 NOT IN (1, 2))"},
    {"x IN ()", [] { return op(op_word::kInList, x(), values({})); }, kWhere, "FALSE"},
    {"x NOT IN ()", [] { return op(op_word::kNotInList, x(), values({})); }, kWhere, "TRUE"},
    {"x IN (7)", [] { return op(op_word::kInList, x(), values({7})); }, kWhere, "(t0.c1 = 7)"},
    {"x NOT IN (7)", [] { return op(op_word::kNotInList, x(), values({7})); }, kWhere, "(t0.c1 <> 7)"},
    {"IN values sorted once", [] { return op(op_word::kInList, x(), values({9, 1, 9, 3})); }, kWhere, "(t0.c1 IN (1, 3, 9))"},
    {"NOT (x IN list)", [] { return negation(op(op_word::kInList, x(), values({1, 2}))); }, kWhere,
     "(t0.c1 NOT IN (1, 2))"},
    // Logic.
    {"AND TRUE", [] { return both(eq(x(), lit(1)), boolean_literal(true)); }, kWhere, "(t0.c1 = 1)"},
    {"OR TRUE", [] { return either(eq(x(), lit(1)), boolean_literal(true)); }, kWhere, "TRUE"},
    {"OR unknown stays", [] { return either(eq(x(), lit(1)), unknown_literal()); }, kWhere, "((t0.c1 = 1) OR NULL)"},
    {"NOT (a AND b)", [] { return negation(both(op(op_word::kLess, x(), lit(1)), eq(y(), lit(2)))); }, kWhere,
     "((t0.c1 >= 1) OR (t1.c2 <> 2))"},
    {"NOT NOT a", [] { return negation(negation(eq(x(), lit(1)))); }, kWhere, "(t0.c1 = 1)"},
    {"a OR (a AND b)", [] { return either(eq(x(), lit(1)), both(eq(x(), lit(1)), eq(y(), lit(2)))); }, kWhere,
     "(t0.c1 = 1)"},
    {"(a AND b) OR (a AND d)",
     [] { return either(both(eq(x(), lit(1)), eq(y(), lit(2))), both(eq(x(), lit(1)), eq(y(), lit(3)))); }, kWhere,
     "((t0.c1 = 1) AND (t1.c2 IN (2, 3)))"},
    {"a AND a", [] { return both(eq(x(), lit(1)), eq(x(), lit(1))); }, kWhere, "(t0.c1 = 1)"},
    // LIKE.
    {"LIKE without wildcards", [] { return op(op_word::kLike, name(), text("abc")); }, kWhere, "(t0.c4 = 'abc')"},
    {"LIKE with a wildcard", [] { return op(op_word::kLike, name(), text("a*")); }, kWhere, "(t0.c4 LIKE 'a*')"},
    {"LIKE with SQL's wildcards", [] { return op(op_word::kLike, name(), text("a%b_")); }, kWhere,
     "(t0.c4 LIKE 'a*b?')"},
    {"NOT LIKE without wildcards", [] { return negation(op(op_word::kLike, name(), text("abc"))); }, kWhere,
     "(t0.c4 <> 'abc')"},
    // BETWEEN's literal bounds are taken low to high.
    {"BETWEEN high AND low", [] { return between(x(), lit(40), lit(10)); }, kWhere, "(t0.c1 BETWEEN 10 AND 40)"},
    {"BETWEEN low AND high", [] { return between(x(), lit(10), lit(40)); }, kWhere, "(t0.c1 BETWEEN 10 AND 40)"},
    {"BETWEEN a value and a literal", [] { return between(x(), y(), lit(10)); }, kWhere, "(t0.c1 BETWEEN t1.c2 AND 10)"},
    // Floats: no constants combined, x * 0 still held back.
    {"(f + 1.5) + 2.5 stays", [] { return plus(plus(f(), real(1.5)), real(2.5)); }, kValue, "((t0.c3 + 1.5E+00) + 2.5E+00)"},
    {"f * 0.0 keeps a NULL f", [] { return times(f(), real(0.0)); }, kValue, "(t0.c3 * 0.E+00)"},
    {"f * 1.0", [] { return times(f(), real(1.0)); }, kValue, "t0.c3"},
};

TEST(ExpressionSimplifier, RulesTable) {
  for (const Case& c : kCases) {
    ValueNode tree = c.tree();
    // A walk that answers an error ends the test here, since the tree's text would mean little; a
    // wrong text only marks its case and the loop goes on. The text is compared exactly, so the
    // order of operands and of IN values counts too.
    ASSERT_EQ(opt_walk_tree(tree, c.context), 0) << c.what;
    EXPECT_EQ(value_text(*tree), c.expected) << c.what;
  }
}

// NOT over a plain equality is turned into <>, but over an outer join's equality the walk must
// refuse with an error. The caller still owns a tree after that, so the pointer must not have been
// emptied.
TEST(ExpressionSimplifier, NotOfAnOuterJoinIsRefused) {
  ValueNode tree = negation(op(op_word::kLeftOuterEqual, x(), y()));
  EXPECT_EQ(opt_walk_tree(tree, kWhere), err::kOptimizerNotImplemented);
  ASSERT_TRUE(tree);  // left valid
}

// An operator whose operand is missing must be reported and not followed. The AND is built whole
// first and then loses its second operand.
TEST(ExpressionSimplifier, AMissingOperandIsABadStructure) {
  ValueNode tree = both(eq(x(), lit(1)), eq(y(), lit(2)));
  tree->operands[1].reset();
  EXPECT_EQ(opt_walk_tree(tree, kWhere), err::kBadStructure);
  // An empty pointer in place of the whole tree gets the same answer as a missing operand.
  ValueNode none;
  EXPECT_EQ(opt_walk_tree(none, kWhere), err::kBadStructure);
}

}  // namespace
}  // namespace brenvox::sql
