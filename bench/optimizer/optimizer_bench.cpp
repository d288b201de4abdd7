// Plans per second: the WHERE conditions of the golden query corpus, each
// in a query tree (projection over a restriction over a table), copied and
// optimized every round, without the tables' facts (simplification only)
// and with them (access paths chosen among indexes); and joins of two and
// three tables, planned. The copy alone is measured beside them, so the
// optimizer's share is the difference.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/sql/access_facts.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/tree_copy.h"
#include "engine/values/litcalc.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace {

using namespace brenvox;
using namespace brenvox::sql;

const TypeWord kInt = type_word_of(SC_SIGNED, 4);
const TypeWord kText = type_word_of(SC_VARCHAR, 12);

ValueNode column(std::uint16_t c, TypeWord type = kInt) { return column_node(type, 0, c, 0); }
ValueNode column_of(std::uint16_t slot, std::uint16_t c) { return column_node(kInt, slot, c, 0); }
ValueNode number(std::int32_t v) { return integer_literal(kInt, v); }
ValueNode text(const char* s) {
  ValueRecord* typed = value_convert(kText, value_new_string(SC_VARCHAR, s, -1));
  ValueNode n = literal_node(*typed);
  value_release(typed);
  return n;
}
ValueNode op(OperatorWord w, ValueNode a, ValueNode b = nullptr) {
  const TypeWord type = op_group(w) == kArithmetic ? a->type : kBooleanResult;
  return operator_of(type, w, std::move(a), std::move(b));
}
ValueNode eq(ValueNode a, ValueNode b) { return op(op_word::kEqual, std::move(a), std::move(b)); }
ValueNode both(ValueNode a, ValueNode b) { return op(op_word::kAnd, std::move(a), std::move(b)); }
ValueNode either(ValueNode a, ValueNode b) { return op(op_word::kOr, std::move(a), std::move(b)); }
const OperatorWord kAdd = make_operator(2, kArithmetic, kAddCode);

std::vector<ValueNode> corpus_conditions() {
  std::vector<ValueNode> c;
  c.push_back(both(eq(column(3, kText), text("Milano")),
                   either(op(op_word::kGreaterEqual, column(4), number(5)), op(op_word::kIsNull, column(5)))));
  c.push_back(op(op_word::kNot, op(op_word::kBetween, column(1), number(2))));
  c.back()->operands[0]->operands.push_back(number(3));
  c.push_back(either(eq(column(1), number(1)), op(op_word::kLike, column(2, kText), text("B*"))));
  c.push_back(either(either(eq(column(1), number(4)), eq(column(1), number(1))), eq(column(1), number(2))));
  c.push_back(both(op(op_word::kNotEqual, column(1), number(1)), op(op_word::kNotEqual, column(1), number(3))));
  c.push_back(op(op_word::kNot, both(eq(column(4), number(1)), eq(column(4), number(2)))));
  c.push_back(op(op_word::kNot, either(eq(column(3, kText), text("Milano")), op(op_word::kLess, number(2), column(1)))));
  c.push_back(op(op_word::kLess, number(18), op(kAdd, op(kAdd, column(3), number(1)), number(2))));
  c.push_back(either(eq(column(3, kText), text("Milano")),
                     both(eq(column(3, kText), text("Milano")), op(op_word::kLess, number(1), column(1)))));
  c.push_back(eq(column(4), column(4)));
  return c;
}

std::vector<std::unique_ptr<ExprHolder>> corpus() {
  std::vector<std::unique_ptr<ExprHolder>> holders;
  for (ValueNode& condition : corpus_conditions()) {
    auto leaf = std::make_unique<ExprNode>();
    auto restriction = std::make_unique<ExprNode>();
    restriction->operation = PlanOperation::restriction;
    restriction->condition = std::move(condition);
    restriction->child = std::move(leaf);
    auto projection = std::make_unique<ExprNode>();
    projection->operation = PlanOperation::projection;
    projection->projections.push_back({0, 1, column(1)});
    projection->child = std::move(restriction);
    auto holder = std::make_unique<ExprHolder>();
    holder->plan = std::move(projection);
    holder->tables.push_back({1, 0x1003});
    holders.push_back(std::move(holder));
  }
  return holders;
}

// projection of t0.c1 over a restriction over the tables joined in order.
std::unique_ptr<ExprHolder> join_query(std::uint16_t tables, ValueNode condition) {
  std::unique_ptr<ExprNode> from;
  for (std::uint16_t slot = 0; slot < tables; ++slot) {
    auto leaf = std::make_unique<ExprNode>();
    leaf->leaf.table_slot = slot;
    if (!from) {
      from = std::move(leaf);
      continue;
    }
    auto join = std::make_unique<ExprNode>();
    join->operation = PlanOperation::join;
    join->child = std::move(from);
    join->second_child = std::move(leaf);
    join->post_condition = boolean_literal(true);
    from = std::move(join);
  }
  auto restriction = std::make_unique<ExprNode>();
  restriction->operation = PlanOperation::restriction;
  restriction->condition = std::move(condition);
  restriction->child = std::move(from);
  auto projection = std::make_unique<ExprNode>();
  projection->operation = PlanOperation::projection;
  projection->projections.push_back({0, 1, column(1)});
  projection->child = std::move(restriction);
  auto holder = std::make_unique<ExprHolder>();
  holder->plan = std::move(projection);
  for (std::uint16_t slot = 0; slot < tables; ++slot) holder->tables.push_back({1, 0x1003u + slot});
  return holder;
}

// The joins of the corpus: customers, meters and readings by their keys.
std::vector<std::unique_ptr<ExprHolder>> join_corpus() {
  std::vector<std::unique_ptr<ExprHolder>> holders;
  holders.push_back(join_query(2, eq(column_of(0, 1), column_of(1, 2))));
  holders.push_back(join_query(2, both(eq(column_of(0, 1), column_of(1, 2)), eq(column_of(1, 2), number(1)))));
  holders.push_back(join_query(
      3, both(both(eq(column_of(0, 1), column_of(1, 2)), eq(column_of(1, 1), column_of(2, 1))),
              eq(column_of(2, 2), number(20240131)))));
  holders.push_back(join_query(3, both(eq(column_of(0, 1), column_of(1, 2)), eq(column_of(1, 1), number(102)))));
  return holders;
}

// Every table has five columns, a unique key on column 1 with an index on
// it, and indexes on column 2, on column 3 and on columns 3 and 2.
class CorpusFacts : public AccessFacts {
 public:
  bool table_facts(const TableReference&, TableAccessFacts& out) const override {
    out.column_types = {kInt, kInt, kText, kInt, kInt};
    out.nulls_ok = {false, true, true, true, true};
    out.unique_keys = {{1}};
    out.indexes = {{1 << 12, {1}}, {2 << 12, {2}}, {3 << 12, {3}}, {4 << 12, {3, 2}}};
    return true;
  }
};

void copy_round(benchmark::State& state, const std::vector<std::unique_ptr<ExprHolder>>& holders, bool optimize,
                const AccessFacts* facts) {
  NodeAllocator allocator;
  for (auto _ : state) {
    for (const auto& original : holders) {
      ExprHolder copy;
      copy.tables = original->tables;
      if (expr_tree_copy(allocator, copy.plan, original->plan.get()) != 0) state.SkipWithError("copy failed");
      if (optimize && optimize_select_query(copy, facts) != 0) state.SkipWithError("optimization failed");
      benchmark::DoNotOptimize(copy.plan.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(holders.size()));
}

void BM_CopyOnly(benchmark::State& state) { copy_round(state, corpus(), false, nullptr); }
void BM_CopyAndOptimize(benchmark::State& state) { copy_round(state, corpus(), true, nullptr); }
void BM_CopyAndPlanAccess(benchmark::State& state) {
  const CorpusFacts facts;
  copy_round(state, corpus(), true, &facts);
}
void BM_JoinCopyOnly(benchmark::State& state) { copy_round(state, join_corpus(), false, nullptr); }
void BM_JoinCopyAndPlan(benchmark::State& state) {
  const CorpusFacts facts;
  copy_round(state, join_corpus(), true, &facts);
}

BENCHMARK(BM_CopyOnly);
BENCHMARK(BM_CopyAndOptimize);
BENCHMARK(BM_CopyAndPlanAccess);
BENCHMARK(BM_JoinCopyOnly);
BENCHMARK(BM_JoinCopyAndPlan);

}  // namespace
