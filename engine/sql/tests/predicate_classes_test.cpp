// Predicate classification as a table: each WHERE conjunct, the class it
// lands in, the tables it is filed under and its text once filed (a pair
// predicate names its lower table first). Rejoining gives back an
// equivalent condition.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/node_constructors.h"
#include "engine/sql/plan_text.h"
#include "engine/sql/predicate_classes.h"
#include "engine/sql/simplify_nodes.h"
#include "engine/values/value.h"

namespace brenvox::sql {
namespace {

const TypeWord kPredicateInt = type_word_of(SC_SIGNED, 4);

ValueNode col(std::uint16_t table, std::uint16_t column) { return column_node(kPredicateInt, table, column, 0); }
ValueNode int_lit(std::int32_t v) { return integer_literal(kPredicateInt, v); }
// The type is read from the left operand before that operand is moved away; reading it inside the
// call could find a null pointer. Arithmetic keeps the left operand's type and every other group
// gives a Boolean. One operand is enough for tests such as IS NULL.
ValueNode op_node(OperatorWord w, ValueNode a, ValueNode b = nullptr) {
  const TypeWord type = op_group(w) == kArithmetic ? a->type : kBooleanResult;
  return operator_of(type, w, std::move(a), std::move(b));
}
ValueNode plus_node(ValueNode a, ValueNode b) { return op_node(make_operator(2, kArithmetic, kAddCode), std::move(a), std::move(b)); }
// The smallest plan that can be printed: a single table leaf, shown as "table t0". That table
// belongs to the sub-query's own holder, not to the block whose predicates are classified.
ValueNode subquery() {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::subquery;
  n->type = kPredicateInt;
  n->subquery = std::make_unique<ExprHolder>();
  NodeAllocator allocator;
  n->subquery->plan = new_table_leaf_node(allocator, 0, 0, 0);
  return n;
}

// Nodes have a single owner and classification consumes them, so a row holds a function that
// builds a new predicate and not the predicate itself. For pending and sub-query rows the two
// slots are only fillers and are not compared.
struct ClassCase {
  const char* name;
  ValueNode (*predicate)();
  PredicateClass kind;
  TableSlot first, second;
  const char* text;
  bool computed_first = false;
};

// Putting the lower table first also turns the operator round: t3.c1 < t1.c2 is filed as t1.c2 >
// t3.c1, and a left outer equality becomes a right one. Swapping the operands alone would change
// the meaning. computed_first is set in the one row whose first side is an expression, t0.c1 + 1,
// and not a bare column.
const ClassCase kClassCases[] = {
    {"column against a literal", [] { return op_node(op_word::kEqual, col(2, 1), int_lit(5)); }, PredicateClass::restriction, 2, 2,
     "(t2.c1 = 5)"},
    {"join oriented lower table first", [] { return op_node(op_word::kEqual, col(3, 1), col(1, 2)); }, PredicateClass::join,
     1, 3, "(t1.c2 = t3.c1)"},
    {"mirrored comparison", [] { return op_node(op_word::kLess, col(3, 1), col(1, 2)); }, PredicateClass::pair_other, 1, 3,
     "(t1.c2 > t3.c1)"},
    {"outer join mirrored", [] { return op_node(op_word::kLeftOuterEqual, col(3, 1), col(1, 2)); }, PredicateClass::join, 1,
     3, "(t1.c2 =* t3.c1)"},
    {"expression of one table in a join", [] { return op_node(op_word::kEqual, plus_node(col(0, 1), int_lit(1)), col(1, 2)); },
     PredicateClass::join, 0, 1, "((t0.c1 + 1) = t1.c2)", true},
    {"two columns of one table", [] { return op_node(op_word::kEqual, col(0, 1), col(0, 2)); }, PredicateClass::single_table,
     0, 0, "(t0.c1 = t0.c2)"},
    {"three tables wait", [] { return op_node(op_word::kEqual, plus_node(col(0, 1), col(1, 1)), col(2, 1)); },
     PredicateClass::pending, 0, 0, "((t0.c1 + t1.c1) = t2.c1)"},
    {"no table waits", [] { return op_node(op_word::kEqual, int_lit(1), int_lit(2)); }, PredicateClass::pending, 0, 0, "(1 = 2)"},
    {"OR over one table", [] { return op_node(op_word::kOr, op_node(op_word::kEqual, col(1, 1), int_lit(1)), op_node(op_word::kEqual, col(1, 2), int_lit(2))); },
     PredicateClass::single_table, 1, 1, "((t1.c1 = 1) OR (t1.c2 = 2))"},
    {"OR over two tables", [] { return op_node(op_word::kOr, op_node(op_word::kEqual, col(1, 1), int_lit(1)), op_node(op_word::kEqual, col(2, 2), int_lit(2))); },
     PredicateClass::pending, 0, 0, "((t1.c1 = 1) OR (t2.c2 = 2))"},
    {"IS NULL of a column", [] { return op_node(op_word::kIsNull, col(4, 2)); }, PredicateClass::restriction, 4, 4,
     "(t4.c2 IS NULL)"},
    {"IN a sub-query", [] { return op_node(op_word::kInList, col(0, 1), subquery()); }, PredicateClass::subquery, 0, 0,
     "(t0.c1 IN (table t0))"},
    {"computed column waits", [] { return op_node(op_word::kEqual, col(kComputedTable, 7), int_lit(1)); }, PredicateClass::pending,
     0, 0, "(v7 = 1)"},
};

TEST(PredicateClassesTest, EachConjunctLandsInItsClass) {
  for (const ClassCase& c : kClassCases) {
    SCOPED_TRACE(c.name);
    BlockPredicates predicates;
    ValueNode condition = c.predicate();
    classify_conjuncts(std::move(condition), predicates);
    // Stops the test here, as the next line would read past the end of an empty list.
    ASSERT_EQ(predicates.predicates.size(), 1u);
    const ClassifiedPredicate& p = predicates.predicates[0];
    EXPECT_EQ(p.kind, c.kind);
    // These two classes are not filed under a slot or a pair, so their slots carry no promise.
    if (c.kind != PredicateClass::pending && c.kind != PredicateClass::subquery) {
      EXPECT_EQ(p.first, c.first);
      EXPECT_EQ(p.second, c.second);
    }
    EXPECT_EQ(p.computed_first, c.computed_first);
    EXPECT_EQ(value_text(*p.node), c.text);
  }
}

// A derived table filed under input 1 gives v2; v7 is given by none.
const ClassCase kVirtualCases[] = {
    {"against a base column, mirrored", [] { return op_node(op_word::kLess, col(kComputedTable, 2), col(0, 3)); },
     PredicateClass::pair_other, 0, 1, "(t0.c3 > v2)"},
    {"equal to a base column", [] { return op_node(op_word::kEqual, col(kComputedTable, 2), col(3, 1)); },
     PredicateClass::join, 1, 3, "(v2 = t3.c1)"},
    {"against a literal", [] { return op_node(op_word::kEqual, col(kComputedTable, 2), int_lit(1)); },
     PredicateClass::restriction, 1, 1, "(v2 = 1)"},
    {"given by no input", [] { return op_node(op_word::kLess, col(0, 3), col(kComputedTable, 7)); },
     PredicateClass::pending, 0, 0, "(t0.c3 < v7)"},
};

TEST(PredicateClassesTest, ADerivedInputsComputedColumnReadsThatInput) {
  const VirtualColumnInputs inputs{{2, 1}};
  for (const ClassCase& c : kVirtualCases) {
    SCOPED_TRACE(c.name);
    BlockPredicates predicates;
    // Only the address is kept, so the map must outlive the predicates, and it has to be set
    // before the conjuncts are classified.
    predicates.virtual_inputs = &inputs;
    ValueNode condition = c.predicate();
    classify_conjuncts(std::move(condition), predicates);
    ASSERT_EQ(predicates.predicates.size(), 1u);
    const ClassifiedPredicate& p = predicates.predicates[0];
    EXPECT_EQ(p.kind, c.kind);
    if (c.kind != PredicateClass::pending) {
      EXPECT_EQ(p.first, c.first);
      EXPECT_EQ(p.second, c.second);
    }
    EXPECT_EQ(value_text(*p.node), c.text);
  }
}

TEST(PredicateClassesTest, AnAndChainSplitsAndRejoinsInOrder) {
  BlockPredicates predicates;
  // The tree is A AND (B AND C), nested on the right. B is t0.c2 = t1.c1 and C is t1.c1 = t0.c2,
  // which reads the same as B once the lower table is put first.
  ValueNode condition = op_node(op_word::kAnd, op_node(op_word::kEqual, col(0, 1), int_lit(3)),
                           op_node(op_word::kAnd, op_node(op_word::kEqual, col(0, 2), col(1, 1)),
                              op_node(op_word::kEqual, col(1, 1), col(0, 2))));
  classify_conjuncts(std::move(condition), predicates);
  // The second join predicate is the first one mirrored: it is held once.
  ASSERT_EQ(predicates.predicates.size(), 2u);
  EXPECT_EQ(predicates.predicates[0].kind, PredicateClass::restriction);
  EXPECT_EQ(predicates.predicates[1].kind, PredicateClass::join);
  // Rejoining moves the nodes out and leaves the list empty. A second call then has nothing to
  // join and gives TRUE, which as a condition removes no rows.
  EXPECT_EQ(value_text(*rejoin_predicates(predicates)), "((t0.c1 = 3) AND (t0.c2 = t1.c1))");
  EXPECT_TRUE(predicates.predicates.empty());
  EXPECT_EQ(value_text(*rejoin_predicates(predicates)), "TRUE");
}

// The constant is not dropped once the flag is set: it stays among the predicates, so rejoining
// still gives a condition that lets no row through.
TEST(PredicateClassesTest, AConstantConditionThatIsNotTrueForbidsIndexes) {
  BlockPredicates predicates;
  ValueNode condition = boolean_literal(false);
  classify_conjuncts(std::move(condition), predicates);
  EXPECT_TRUE(predicates.no_index);
  EXPECT_EQ(value_text(*rejoin_predicates(predicates)), "FALSE");
}

// Planning files a described WHERE as classified only while its condition
// still holds the very conjuncts the description names, in order.
TEST(PredicateClassesTest, ADescriptionHoldsOnlyForTheConjunctsItNames) {
  ExprNode where;
  where.operation = PlanOperation::restriction;
  BlockPredicates predicates;
  classify_conjuncts(op_node(op_word::kAnd, op_node(op_word::kEqual, col(0, 1), int_lit(3)), op_node(op_word::kLess, col(0, 2), col(0, 3))),
                     predicates);
  ClassifiedWhere kept;
  kept.where = &where;
  // The description holds bare node addresses, so they have to be noted before rejoin_predicates
  // moves the owning pointers away. The nodes themselves stay where they are on the heap, and the
  // addresses still match inside the rejoined condition.
  for (const ClassifiedPredicate& p : predicates.predicates) kept.conjuncts.push_back({p.node.get(), p.kind, p.first});
  where.condition = rejoin_predicates(predicates);
  EXPECT_TRUE(describes(kept, where));

  // Its condition reads like the first conjunct above but is a different node under a different
  // restriction.
  ExprNode other;
  other.condition = op_node(op_word::kEqual, col(0, 1), int_lit(3));
  EXPECT_FALSE(describes(kept, other)) << "another restriction";
  // The nodes are the same and only their order differs, so matching them as a set would wrongly
  // accept this one.
  ClassifiedWhere reversed = kept;
  std::swap(reversed.conjuncts[0], reversed.conjuncts[1]);
  EXPECT_FALSE(describes(reversed, where)) << "another order";
  // The remaining entry still matches the first conjunct, so matching only the start of the
  // condition is not enough: the numbers must agree too.
  ClassifiedWhere shorter = kept;
  shorter.conjuncts.erase(shorter.conjuncts.begin() + 1);
  EXPECT_FALSE(describes(shorter, where)) << "fewer conjuncts";

  BlockPredicates taken;
  // This comes last because it takes the condition out of the restriction, and the checks above
  // need it in place.
  take_classified(std::move(where.condition), kept, taken);
  ASSERT_EQ(taken.predicates.size(), 2u);
  EXPECT_EQ(taken.predicates[0].kind, PredicateClass::restriction);
  // Both sides of t0.c2 < t0.c3 are columns of one table, which makes it a single-table predicate
  // and not a restriction against a constant.
  EXPECT_EQ(taken.predicates[1].kind, PredicateClass::single_table);
  EXPECT_EQ(value_text(*rejoin_predicates(taken)), "((t0.c1 = 3) AND (t0.c2 < t0.c3))");
}

}  // namespace
}  // namespace brenvox::sql
