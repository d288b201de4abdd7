/*
 * Checks the building blocks of the SQL trees: constructors for expression and plan nodes, tests
 * for constants, tests on operator words, and the order in which expression nodes compare. The
 * helpers make literals, either through new_literal_node or by filling an OptimizerNode by hand.
 * The larger tests walk tables of cases and put each row to several related functions at once, so
 * a row shows where their answers must differ. Nodes and allocators are local to a test or helper,
 * so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/sql/constant_tests.h"
#include "engine/sql/node_compare.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/operator_words.h"

namespace brenvox::sql {
namespace {

constexpr TypeWord kInteger = 0x400D;
constexpr TypeWord kSmallint = 0x200D;
constexpr TypeWord kTinyUnsigned = 0x100C;
constexpr TypeWord kSmallfloat = 0x400E;
constexpr TypeWord kToolkitFloat = 0x800E;
constexpr TypeWord kDecimal10_2 = 0x5050;  // DECIMAL(10,2)
constexpr TypeWord kChar3 = 0x3006;

// The expectation records a null result but does not stop the test, so null is still returned and
// a caller that dereferences it would crash. Pass only values the type can hold.
ValuePtr literal(TypeWord type, std::int32_t value) {
  NodeAllocator a;
  ValuePtr n = new_literal_node(a, type, value);
  EXPECT_NE(n, nullptr);
  return n;
}

// new_literal_node takes a 32-bit integer and cannot carry 0.5 or -0.0, so the bytes are copied in
// here. A type that is not 4 bytes long is written as 8 bytes, and a shorter value would be
// overrun.
ValuePtr float_literal(TypeWord type, double v) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = type;
  n->value.resize(type_length(type));
  if (type_length(type) == 4) {
    const float f = static_cast<float>(v);
    std::memcpy(n->value.data(), &f, 4);
  } else {
    std::memcpy(n->value.data(), &v, 8);
  }
  return n;
}

// The value byte is stored unchecked because the tests need 2 and 3 besides 0 and 1. NULL is a
// separate flag and leaves the byte as given.
ValuePtr boolean(std::uint8_t value, std::uint8_t is_null = 0) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = kBooleanType;
  n->value = {value};
  n->is_null = is_null;
  return n;
}

// The value bytes stay those of 0, so a constant test that ignored is_null would take a NULL
// integer for zero.
ValuePtr null_of(TypeWord type) {
  ValuePtr n = literal(type, 0);
  n->is_null = 1;
  return n;
}

TEST(NodeToolkit, ConstructorsFillTheirNodes) {
  NodeAllocator a;
  ValuePtr eq = new_operator_node2(a, op_word::kEqual, new_column_node(a, kInteger, -1, 3), literal(kInteger, 7));
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(eq->kind, ValueKind::op);
  EXPECT_EQ(eq->type, kBooleanType);
  EXPECT_EQ(eq->link, 0u);
  ASSERT_EQ(eq->operands.size(), 2u);
  // The slot was given as -1 above.
  EXPECT_EQ(eq->operands[0]->table_slot, kComputedTable);
  EXPECT_EQ(eq->operands[1]->value, (std::vector<std::uint8_t>{7, 0, 0, 0}));

  PlanPtr projection = new_pair_list_node(a, new_table_leaf_node(a, 2, 0, 1), 2);
  ASSERT_NE(projection, nullptr);
  EXPECT_EQ(projection->group_marker, kNoGroupMarker);
  EXPECT_EQ(projection->group_slot, kNoGroupMarker);
  pair_list_append(*projection, 2, 5, nullptr);
  // The count of 2 given to the constructor adds no entries, so only the one append shows. The
  // count given to new_plan_node_op10 below does make entries.
  EXPECT_EQ(projection->projections.size(), 1u);
  EXPECT_EQ(projection->child->leaf.access_mode, 1);

  // The projection moves into the sort node and its pointer is null from here on, so its own
  // fields have to be checked before this.
  PlanPtr sort = new_entry_list_node(a, std::move(projection), 1);
  entry_list_append(*sort, 2, 5);
  EXPECT_EQ(sort->order[0].descending, 0);
  EXPECT_EQ(sort->order[0].column, 5);
  EXPECT_EQ(new_plan_node_op10(a, nullptr, 3)->aggregates.size(), 3u);
  EXPECT_EQ(new_plan_node_op11(a, nullptr, 3)->group_marker, kNoGroupMarker);

  PlanPtr index = new_plan_node_op1(a, 4, 0x11, 2, nullptr, 1, 1, 1);
  EXPECT_EQ(index->operation, PlanOperation::index_access);
  EXPECT_EQ(index->index.rowid_column, 0);
  EXPECT_EQ(index->index.aggregate_kind, 0);

  ValuePtr list = new_pointer_list_node(a, 2);
  ValuePtr element = literal(kInteger, 1);
  EXPECT_TRUE(pointer_list_append(*list, element));
  EXPECT_EQ(list->operands.size(), 1u);
}

TEST(NodeToolkit, LiteralsAreConvertedToTheirTypeAndRefusedWhenTheyCannotBe) {
  EXPECT_EQ(literal(kSmallint, -2)->value, (std::vector<std::uint8_t>{0xFE, 0xFF}));
  // The conversion applies the scale: 1 becomes one whole unit, where copying it into the unscaled
  // digits would give 0.01.
  EXPECT_TRUE(is_const_one(*literal(kDecimal10_2, 1)));
  NodeAllocator a;
  EXPECT_EQ(new_literal_node(a, kTinyUnsigned, 300), nullptr);  // out of range
}

TEST(NodeToolkit, ARefusingAllocatorGivesNull) {
  NodeAllocator a;
  int allowed = 1;
  // The gate lets one request through: the first call sees 1 and answers true, the second sees 0
  // and answers false, and later ones see negative numbers. The first column node succeeds only if
  // its constructor asks no more than once.
  a.set_gate([&] { return allowed-- > 0; });
  EXPECT_NE(new_column_node(a, kInteger, 0, 1), nullptr);
  EXPECT_EQ(new_column_node(a, kInteger, 0, 1), nullptr);
  EXPECT_EQ(new_table_leaf_node(a, 0, 0, 0), nullptr);
  EXPECT_EQ(new_literal_node(a, kInteger, 1), nullptr);
}

// At most one of the three flags is set in a row. A row with none set is a constant of another
// value, a NULL, a text or no constant at all.
struct ConstantCase {
  const char* what;
  std::function<ValuePtr()> make;
  bool zero, one, minus_one;
};

TEST(NodeToolkit, NumericConstantTests) {
  const ConstantCase cases[] = {
      {"integer 0", [] { return literal(kInteger, 0); }, true, false, false},
      {"integer 1", [] { return literal(kInteger, 1); }, false, true, false},
      {"integer -1", [] { return literal(kInteger, -1); }, false, false, true},
      {"smallint -1", [] { return literal(kSmallint, -1); }, false, false, true},
      {"unsigned all bits set is not minus one", [] { return literal(0x100C, 255); }, false, false, false},
      {"NULL integer", [] { return null_of(kInteger); }, false, false, false},
      {"float -0.0", [] { return float_literal(kSmallfloat, -0.0); }, true, false, false},
      {"float 1.0", [] { return float_literal(kToolkitFloat, 1.0); }, false, true, false},
      {"float -1.0", [] { return float_literal(kToolkitFloat, -1.0); }, false, false, true},
      {"float 0.5", [] { return float_literal(kToolkitFloat, 0.5); }, false, false, false},
      {"decimal 0", [] { return literal(kDecimal10_2, 0); }, true, false, false},
      {"decimal 1", [] { return literal(kDecimal10_2, 1); }, false, true, false},
      {"decimal -1", [] { return literal(kDecimal10_2, -1); }, false, false, true},
      {"decimal 2", [] { return literal(kDecimal10_2, 2); }, false, false, false},
      {"text", [] { return literal(kChar3, 0); }, false, false, false},
      {"a column", [] {
         // This allocator is gone before the test looks at the node, so a node must not depend on
         // the allocator that made it.
         NodeAllocator a;
         return new_column_node(a, kInteger, 0, 1);
       }, false, false, false},
  };
  for (const ConstantCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ValuePtr n = c.make();
    EXPECT_EQ(is_const_zero(*n), c.zero);
    EXPECT_EQ(is_const_one(*n), c.one);
    EXPECT_EQ(is_const_minus_one(*n), c.minus_one);
  }
}

TEST(NodeToolkit, BooleanConstantTests) {
  // is_const_not_true is not the opposite of is_const_true: a NULL fails both. It is also wider
  // than is_const_false, since 2 and 3 are not true without being false.
  struct Case {
    std::uint8_t value, is_null;
    bool is_true, is_false, not_true, has_value;
  } const cases[] = {
      {1, 0, true, false, false, true},
      {0, 0, false, true, true, true},
      {2, 0, false, false, true, false},  // unknown, from comparison folding
      {3, 0, false, false, true, false},
      {1, 1, false, false, false, false},  // NULL
  };
  for (const Case& c : cases) {
    // The braces turn the bytes into integers; a std::uint8_t would be printed as a character.
    SCOPED_TRACE(testing::Message() << int{c.value} << " null " << int{c.is_null});
    const ValuePtr n = boolean(c.value, c.is_null);
    EXPECT_EQ(is_const_true(*n), c.is_true);
    EXPECT_EQ(is_const_false(*n), c.is_false);
    EXPECT_EQ(is_const_not_true(*n), c.not_true);
    // The result is read only when literal_boolean_value reports that it has one.
    bool is_true = false;
    EXPECT_EQ(literal_boolean_value(*n, is_true), c.has_value);
    if (c.has_value) {
      EXPECT_EQ(is_true, c.value == 1);
    }
  }
  // The type counts as well as the value: an integer 1 is not the Boolean TRUE.
  EXPECT_FALSE(is_const_true(*literal(kInteger, 1)));
}

TEST(NodeToolkit, OperatorWordTests) {
  // An operator word can carry flag bits above its code. Bits 24 and 26 stop an equality from
  // being plain but bit 25 does not, so comparing a word with kEqual directly would miss a
  // classified equality.
  struct Case {
    OperatorWord word;
    bool equal, less, null_test;
  } const cases[] = {
      {op_word::kEqual, true, false, false},
      {op_word::kNotEqual, false, false, false},
      {op_word::kLess, false, true, false},
      {op_word::kEqual | 1u << 24, false, false, false},  // quantified
      {op_word::kEqual | 1u << 26, false, false, false},  // composite
      {op_word::kEqual | 1u << 25, true, false, false},   // classified: still plain
      {op_word::kRightOuterEqual, false, false, false},
      {op_word::kInList, false, false, false},
      {op_word::kIsNull, false, false, true},
      {op_word::kIsNotNull, false, false, true},
      {op_word::kExists, false, false, false},
      {op_word::kAnd, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.word);
    EXPECT_EQ(is_plain_equal(c.word), c.equal);
    EXPECT_EQ(is_plain_less(c.word), c.less);
    EXPECT_EQ(is_null_test_operator(c.word), c.null_test);
  }
}

TEST(NodeToolkit, CanonicalOrderPutsListsFirstAndLiteralsLast) {
  NodeAllocator a;
  const ValuePtr list = new_pointer_list_node(a, 0);
  const ValuePtr column = new_column_node(a, kInteger, 0, 1);
  const ValuePtr lit = literal(kInteger, 5);
  EXPECT_LT(expr_node_compare(*list, *column), 0);
  EXPECT_LT(expr_node_compare(*column, *lit), 0);
  // The arguments are swapped here, so the sign has to turn round with them.
  EXPECT_GT(expr_node_compare(*lit, *list), 0);

  // Same kind: type word, then the kind's fields.
  EXPECT_LT(expr_node_compare(*new_column_node(a, kSmallint, 5, 5), *new_column_node(a, kInteger, 0, 0)), 0);
  // The table slot is compared before the column number: column 9 of slot 0 comes before column 0
  // of slot 1.
  EXPECT_LT(expr_node_compare(*new_column_node(a, kInteger, 0, 9), *new_column_node(a, kInteger, 1, 0)), 0);
  EXPECT_LT(expr_node_compare(*literal(kInteger, 4), *literal(kInteger, 5)), 0);
  EXPECT_LT(expr_node_compare(*literal(kInteger, 5), *null_of(kInteger)), 0);
  // This is an order of trees and not SQL equality, so two NULLs of one type are the same node.
  EXPECT_EQ(expr_node_compare(*null_of(kInteger), *null_of(kInteger)), 0);

  // Equal trees compare equal; a different operand or operator does not.
  auto tree = [&](OperatorWord op, std::int32_t v) {
    return new_operator_node2(a, op, new_column_node(a, kInteger, 0, 1), literal(kInteger, v));
  };
  // The two trees are built separately, so they are equal by content and not by address.
  EXPECT_EQ(expr_node_compare(*tree(op_word::kEqual, 3), *tree(op_word::kEqual, 3)), 0);
  EXPECT_NE(expr_node_compare(*tree(op_word::kEqual, 3), *tree(op_word::kEqual, 4)), 0);
  EXPECT_NE(expr_node_compare(*tree(op_word::kEqual, 3), *tree(op_word::kNotEqual, 3)), 0);
  EXPECT_NE(expr_node_compare(*tree(op_word::kEqual, 3), *tree(op_word::kLess, 3)), 0);
}

// The node is compared with itself, so neither the same address nor the same content may be used
// as a short cut to equality.
TEST(NodeToolkit, SubqueriesNeverCompareEqual) {
  OptimizerNode subquery;
  subquery.kind = ValueKind::subquery;
  EXPECT_NE(expr_node_compare(subquery, subquery), 0);
}

}  // namespace
}  // namespace brenvox::sql
