// Access paths and join planning on hand-built blocks: the index score,
// which index a set of restrictions picks, restrictions copied across a
// join's equality, and the order of a join's inputs.
#include "engine/sql/join_planning.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>

#include "engine/sql/access_paths.h"
#include "engine/sql/block_planning.h"
#include "engine/sql/operator_words.h"
#include "engine/sql/plan_text.h"
#include "engine/sql/simplify_nodes.h"
#include "engine/sql/tests/chained_joins.h"
#include "engine/values/value.h"

namespace brenvox::sql {
namespace {

const TypeWord kInt = type_word_of(SC_SIGNED, 4);
const TypeWord kText = type_word_of(SC_VARCHAR, 12);
constexpr std::uint32_t kDatabase = 7;

// Index numbers: an object key whose id is the number shown in plans.
constexpr ObjectKey index_key(std::uint32_t id) { return id << 12 | 64; }

ValueNode column(std::uint16_t slot, std::uint16_t number, TypeWord type = kInt) {
  return column_node(type, slot, number, 0);
}

ValueNode text_literal(const char* text) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = kText;
  n->value.assign(type_length(kText), 0);
  const std::size_t length = std::strlen(text);
  set_counted_length(n->value.data(), static_cast<std::uint16_t>(length));
  std::memcpy(n->value.data() + 2, text, length);
  return n;
}

ValueNode compare(OperatorWord op, ValueNode a, ValueNode b) {
  return operator_of(kBooleanResult, op, std::move(a), std::move(b));
}
ValueNode equals(ValueNode a, ValueNode b) { return compare(op_word::kEqual, std::move(a), std::move(b)); }
ValueNode both(ValueNode a, ValueNode b) { return compare(op_word::kAnd, std::move(a), std::move(b)); }

// Columns 1-4 of every table are integers, 5 and 6 texts; column 1 is
// the unique key.
TableAccessFacts table_with(std::vector<CatalogIndex> indexes) {
  TableAccessFacts f;
  f.column_types = {kInt, kInt, kInt, kInt, kText, kText};
  f.nulls_ok = {false, true, true, true, true, true};
  f.unique_keys = {{1}};
  f.indexes = std::move(indexes);
  return f;
}

class FixedFacts : public AccessFacts {
 public:
  explicit FixedFacts(std::map<ObjectKey, TableAccessFacts> tables) : tables_(std::move(tables)) {}
  SharedTableFacts table_facts(const TableReference& table) const override {
    const auto it = tables_.find(table.table);
    return it == tables_.end() ? nullptr : std::make_shared<const TableAccessFacts>(it->second);
  }

 private:
  std::map<ObjectKey, TableAccessFacts> tables_;
};

TEST(AccessPaths, KeyMatchScore) {
  struct Case {
    unsigned matched, keys;
    bool unique;
    double score;
  };
  const Case cases[] = {
      {0, 2, false, 0.0},
      {1, 1, false, 1.0},
      {2, 2, false, 1.5},
      {1, 2, false, 0.5},
      {1, 1, true, 2.0},
      {1, 2, true, 0.5},
      {3, 3, true, 2 * (1.0 - 1.0 / 3 + 1)},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(key_match_score(c.matched, c.keys, c.unique), c.score) << c.matched << "/" << c.keys;
}

// Which index a slot's restrictions choose (0: none is a candidate).
struct ChoiceCase {
  const char* name;
  std::vector<CatalogIndex> indexes;
  std::function<ValueNode()> condition;
  ObjectKey chosen;
};

TEST(AccessPaths, TheBestCandidateIsChosen) {
  const ChoiceCase cases[] = {
      {"a unique index matched whole wins",
       {{index_key(1), {2}}, {index_key(2), {1}}},
       [] {
         return both(equals(column(0, 2), integer_literal(kInt, 1)), equals(column(0, 1), integer_literal(kInt, 5)));
       },
       index_key(2)},
      {"two columns bound score above one",
       {{index_key(1), {2}}, {index_key(2), {2, 3}}},
       [] {
         return both(equals(column(0, 2), integer_literal(kInt, 1)), equals(column(0, 3), integer_literal(kInt, 2)));
       },
       index_key(2)},
      {"one restricted column of four is no candidate",
       {{index_key(1), {2, 3, 4, 5}}},
       [] { return equals(column(0, 2), integer_literal(kInt, 1)); },
       0},
      {"a fixed-prefix pattern is a range, a leading wildcard is not",
       {{index_key(1), {5}}, {index_key(2), {6}}},
       [] {
         return both(compare(op_word::kLike, column(0, 5, kText), text_literal("*ab")),
                     compare(op_word::kLike, column(0, 6, kText), text_literal("ab*")));
       },
       index_key(2)},
      {"a shorter key breaks a tie",
       {{index_key(1), {5}}, {index_key(2), {2}}},
       [] {
         return both(compare(op_word::kLess, column(0, 5, kText), text_literal("m")),
                     compare(op_word::kLess, column(0, 2), integer_literal(kInt, 3)));
       },
       index_key(2)},
  };
  for (const ChoiceCase& c : cases) {
    PlanningState state;
    ExprHolder holder;
    holder.tables = {{kDatabase, 0x1003}};
    state.holder = &holder;
    state.facts[0] = std::make_shared<const TableAccessFacts>(table_with(c.indexes));
    file_condition(c.condition(), state);
    const TableAccessInfo info = table_access_info(state, 0);
    IndexCandidate best;
    const int count = opt_estimate(state, info, &best);
    EXPECT_EQ(count > 0 ? best.index->number : 0, c.chosen) << c.name;
  }
}

TEST(JoinPlanning, InputsRankByTheirAccessProperties) {
  using namespace access_bit;
  // Restricted to one row by literals beats a plain base table.
  EXPECT_GE(compare_access_info(kBaseTable | kUniqueByLiterals, kBaseTable), 1);
  EXPECT_LE(compare_access_info(kBaseTable, kBaseTable | kUniqueByLiterals), -1);
  // A derived plan ranks above a base table; a no-index plan above all.
  EXPECT_GE(compare_access_info(0, kBaseTable), 1);
  EXPECT_GE(compare_access_info(kNoIndex, kBaseTable | kUniqueByLiterals), 1);
  // An index that gives the join order ranks below one that does not.
  EXPECT_LE(compare_access_info(kBaseTable | kIndexGivesOrder, kBaseTable), -1);
  EXPECT_EQ(compare_access_info(kBaseTable, kBaseTable), 0);
}

TEST(JoinPlanning, RestrictionsFollowEqualitiesOnly) {
  // t0.c2 = t1.c2 AND t1.c2 = 5: t0 gets t0.c2 = 5 too.
  PlanningState state;
  file_condition(both(equals(column(0, 2), column(1, 2)), equals(column(1, 2), integer_literal(kInt, 5))),
                 state);
  propagate_restrictions(state, std::vector<std::uint16_t>{0, 1});
  ASSERT_EQ(state.predicates.slots[0].restrictions.size(), 1u);
  EXPECT_EQ(value_text(*state.predicates.slots[0].restrictions[0]), "(t0.c2 = 5)");
  // An outer-join comparison copies nothing: it is not a join predicate.
  PlanningState outer;
  file_condition(both(compare(op_word::kLeftOuterEqual, column(0, 2), column(1, 2)),
                      equals(column(1, 2), integer_literal(kInt, 5))),
                 outer);
  propagate_restrictions(outer, std::vector<std::uint16_t>{0, 1});
  EXPECT_TRUE(outer.predicates.slots[0].restrictions.empty());
}

TEST(JoinPlanning, PlansTheEdgeCasesOfJoinOrder) {
  const FixedFacts facts(
      {{0x1003, table_with({{index_key(1), {1}}})}, {0x1004, table_with({})}, {0x1005, table_with({})}});
  struct Case {
    const char* name;
    std::uint16_t tables;
    std::function<ValueNode()> condition;
    const char* plan;
  };
  const Case cases[] = {
      {"a table bound to one row by its unique index comes first", 2,
       [] { return both(equals(column(0, 2), column(1, 2)), equals(column(0, 1), integer_literal(kInt, 5))); },
       "projection t0.c1\n"
       "  join on (t0.c2 = t1.c2)\n"
       "    join on (v65534 = v65533)\n"
       "      index t0 index 1 (t0.c1 = 5) row id v65534 single row\n"
       "      table t0 by row id v65533\n"
       "    table t1\n"},
      {"a chain of three is two pair joins in slot order", 3,
       [] { return both(equals(column(0, 2), column(1, 2)), equals(column(1, 3), column(2, 3))); },
       "projection t0.c1\n"
       "  join on (t1.c3 = t2.c3)\n"
       "    join on (t0.c2 = t1.c2)\n"
       "      sort t1.c2\n"
       "        table t1\n"
       "      sort t0.c2\n"
       "        table t0\n"
       "    sort t2.c3\n"
       "      table t2\n"},
      {"a table without join predicates is joined last with TRUE", 3, [] { return equals(column(0, 2), column(2, 2)); },
       "projection t0.c1\n"
       "  join then TRUE\n"
       "    join on (t0.c2 = t2.c2)\n"
       "      sort t2.c2\n"
       "        table t2\n"
       "      sort t0.c2\n"
       "        table t0\n"
       "    table t1\n"},
  };
  for (const Case& c : cases) {
    auto query = testing::select_over_chained_joins(c.tables, c.condition(), kDatabase);
    ASSERT_EQ(plan_access_paths(*query, facts), 0) << c.name;
    EXPECT_EQ(plan_text(*query), c.plan) << c.name;
  }
}

// A lookup through an index sends the index leaf alone: it names the row
// identifiers the table's rows are fetched by, and the plan text shows the
// fetch as the join by row identifier. What no index takes stays a filter.
TEST(JoinPlanning, AnIndexLeafFetchesItsRowsWithoutAJoinNode) {
  const FixedFacts facts({{0x1003, table_with({{index_key(2), {2}}})}});
  auto query = testing::select_over_chained_joins(
      1, both(equals(column(0, 2), integer_literal(kInt, 5)), equals(column(0, 3), column(0, 4))), kDatabase);
  ASSERT_EQ(plan_access_paths(*query, facts), 0);
  EXPECT_EQ(plan_text(*query),
            "projection t0.c1\n"
            "  restriction (t0.c3 = t0.c4)\n"
            "    join on (v65534 = v65533)\n"
            "      index t0 index 2 (t0.c2 = 5) row id v65534\n"
            "      table t0 by row id v65533\n");
  const ExprNode* leaf = query->plan->child->child.get();
  ASSERT_NE(leaf, nullptr);
  EXPECT_EQ(leaf->operation, PlanOperation::index_access);
  EXPECT_EQ(leaf->index.rowid_column, 65534);
  EXPECT_EQ(leaf->child, nullptr);
  EXPECT_EQ(leaf->second_child, nullptr);
}

// A pair joined on two columns: the side whose index gives more of the
// join order leads, the other side's sort follows its entries pair by
// pair, and keeps its own index only while that gives some of the order.
// The side whose index gives the order is read second.
TEST(JoinPlanning, AlignsTheOrderOfAPairsSides) {
  struct Case {
    const char* name;
    std::vector<CatalogIndex> t0_indexes;
    std::vector<CatalogIndex> t1_indexes;
    const char* plan;
  };
  const Case cases[] = {
      {"the other side sorts in the leading index's order", {{index_key(1), {3, 2}}}, {},
       "projection t0.c1\n"
       "  join on ((t0.c2 = t1.c2) AND (t0.c3 = t1.c3))\n"
       "    sort t1.c3, t1.c2\n"
       "      table t1\n"
       "    join on (v65534 = v65533)\n"
       "      index t0 index 1 row id v65534\n"
       "      table t0 by row id v65533\n"},
      {"an index that gives the aligned order's start is kept", {{index_key(1), {3, 2}}}, {{index_key(2), {3, 4}}},
       "projection t0.c1\n"
       "  join on ((t0.c2 = t1.c2) AND (t0.c3 = t1.c3))\n"
       "    sort t1.c3, t1.c2\n"
       "      join on (v65532 = v65531)\n"
       "        index t1 index 2 row id v65532\n"
       "        table t1 by row id v65531\n"
       "    join on (v65534 = v65533)\n"
       "      index t0 index 1 row id v65534\n"
       "      table t0 by row id v65533\n"},
      {"an index in the other order is dropped", {{index_key(1), {3, 2}}}, {{index_key(2), {2, 3}}},
       "projection t0.c1\n"
       "  join on ((t0.c2 = t1.c2) AND (t0.c3 = t1.c3))\n"
       "    sort t1.c3, t1.c2\n"
       "      table t1\n"
       "    join on (v65534 = v65533)\n"
       "      index t0 index 1 row id v65534\n"
       "      table t0 by row id v65533\n"},
  };
  for (const Case& c : cases) {
    const FixedFacts facts({{0x1003, table_with(c.t0_indexes)}, {0x1004, table_with(c.t1_indexes)}});
    auto query = testing::select_over_chained_joins(
        2, both(equals(column(0, 2), column(1, 2)), equals(column(0, 3), column(1, 3))), kDatabase);
    ASSERT_EQ(plan_access_paths(*query, facts), 0) << c.name;
    EXPECT_EQ(plan_text(*query), c.plan) << c.name;
  }
}

}  // namespace
}  // namespace brenvox::sql
