// The optimizer's limits on a whole statement: 256 table slots (tables at
// every nesting level and derived tables) and nine levels of sub-queries;
// UPDATE and DELETE whose WHERE becomes TRUE change every row; and the
// switch that turns the optimizer off.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/base/error_codes.h"
#include "engine/sql/optimizer_switch.h"
#include "engine/sql/query_optimizer.h"

namespace brenvox::sql {
namespace {

const TypeWord kOptimizerInt = type_word_of(SC_SIGNED, 4);

// projection over a restriction over table 0.
std::unique_ptr<ExprHolder> block(std::size_t tables, ValueNode condition) {
  auto restriction = std::make_unique<ExprNode>();
  restriction->operation = PlanOperation::restriction;
  restriction->condition = std::move(condition);
  restriction->child = std::make_unique<ExprNode>();
  auto projection = std::make_unique<ExprNode>();
  projection->operation = PlanOperation::projection;
  projection->projections.push_back({0, 1, column_node(kOptimizerInt, 0, 1, 0)});
  projection->child = std::move(restriction);
  auto holder = std::make_unique<ExprHolder>();
  holder->plan = std::move(projection);
  holder->tables.resize(tables, TableReference{1, 0x1003});
  return holder;
}

ValueNode exists(std::unique_ptr<ExprHolder> query) {
  auto sub = std::make_unique<OptimizerNode>();
  sub->kind = ValueKind::subquery;
  sub->subquery = std::move(query);
  return operator_of(kBooleanResult, op_word::kExists, std::move(sub));
}

// A statement with sub-queries nested the given number of levels.
std::unique_ptr<ExprHolder> nested(unsigned levels) {
  std::unique_ptr<ExprHolder> inner = block(1, boolean_literal(true));
  for (unsigned i = 0; i < levels; ++i) inner = block(1, exists(std::move(inner)));
  return inner;
}

TEST(QueryOptimizer, TableSlotsAreLimitedTo256) {
  // The projection takes a slot of its own beside the tables.
  auto fits = block(kMaxTableSlots - 1, boolean_literal(true));
  EXPECT_EQ(optimize_query(*fits), 0);
  auto too_many = block(kMaxTableSlots, boolean_literal(true));
  EXPECT_EQ(optimize_query(*too_many), err::kTooManyJoins);
  // Tables of sub-queries count too.
  auto outer = block(kMaxTableSlots / 2, exists(block(kMaxTableSlots / 2, boolean_literal(true))));
  EXPECT_EQ(optimize_query(*outer), err::kTooManyJoins);
}

TEST(QueryOptimizer, SubqueriesNestNineLevels) {
  EXPECT_EQ(optimize_query(*nested(kMaxSubqueryDepth)), 0);
  EXPECT_EQ(optimize_query(*nested(kMaxSubqueryDepth + 1)), err::kTooManyJoins);
}

TEST(QueryOptimizer, DeleteWhoseWhereBecomesTrueChangesAllRows) {
  // x = 1 OR TRUE
  ValueNode condition = operator_of(kBooleanResult, op_word::kOr,
                                    operator_of(kBooleanResult, op_word::kEqual, column_node(kOptimizerInt, 0, 1, 0),
                                                integer_literal(kOptimizerInt, 1)),
                                    boolean_literal(true));
  DeleteStatement remove;
  remove.where = block(1, std::move(condition));
  remove.where->plan = std::move(remove.where->plan->child);  // a restriction over the table
  StatementRecord statement{std::move(remove)};
  ASSERT_EQ(optimize_statement(statement), 0);
  const auto& done = std::get<DeleteStatement>(statement);
  EXPECT_EQ(done.all_rows, 1);
  EXPECT_FALSE(done.where);

  DeleteStatement some;
  some.where = block(1, operator_of(kBooleanResult, op_word::kEqual, column_node(kOptimizerInt, 0, 1, 0), integer_literal(kOptimizerInt, 1)));
  some.where->plan = std::move(some.where->plan->child);
  StatementRecord kept{std::move(some)};
  ASSERT_EQ(optimize_statement(kept), 0);
  EXPECT_EQ(std::get<DeleteStatement>(kept).all_rows, 0);
  EXPECT_TRUE(std::get<DeleteStatement>(kept).where);
}

TEST(QueryOptimizer, SwitchReadsTheEnvironment) {
  const struct {
    const char* setting;
    bool enabled;
  } kSettings[] = {{nullptr, true}, {"on", true}, {"off", false}, {"OFF", false}, {"0", false}, {"no", false}};
  for (const auto& s : kSettings) {
    if (s.setting) setenv("BRENVOX_OPTIMIZER", s.setting, 1);
    else unsetenv("BRENVOX_OPTIMIZER");
    EXPECT_EQ(optimizer_enabled(), s.enabled) << (s.setting ? s.setting : "unset");
  }
  unsetenv("BRENVOX_OPTIMIZER");
}

}  // namespace
}  // namespace brenvox::sql
