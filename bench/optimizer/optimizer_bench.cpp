// Plans per second: the WHERE conditions of the golden query corpus, each
// in a query tree (projection over a restriction over a table), copied and
// optimized every round, without the tables' facts (simplification only)
// and with them (access paths chosen among indexes); and joins of two and
// three tables, planned; and one-row lookups by an indexed column, planned.
// The copy alone is measured beside them, so the optimizer's share is the
// difference.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/sql/access_facts.h"
#include "engine/sql/query_optimizer.h"
#include "engine/sql/tests/chained_joins.h"
#include "engine/sql/tree_copy.h"
#include "engine/values/litcalc.h"
#include "engine/values/value.h"
#include "engine/values/value_lifetime.h"

namespace {

using namespace brenvox;
using namespace brenvox::sql;
using brenvox::sql::testing::select_over_chained_joins;

const TypeWord kInt = type_word_of(SC_SIGNED, 4);
const TypeWord kText = type_word_of(SC_VARCHAR, 12);
constexpr std::uint32_t kDatabase = 1;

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
  for (ValueNode& condition : corpus_conditions())
    holders.push_back(select_over_chained_joins(1, std::move(condition), kDatabase));
  return holders;
}

// The joins of the corpus: customers, meters and readings by their keys.
std::vector<std::unique_ptr<ExprHolder>> join_corpus() {
  std::vector<std::unique_ptr<ExprHolder>> holders;
  holders.push_back(select_over_chained_joins(2, eq(column_of(0, 1), column_of(1, 2)), kDatabase));
  holders.push_back(select_over_chained_joins(
      2, both(eq(column_of(0, 1), column_of(1, 2)), eq(column_of(1, 2), number(1))), kDatabase));
  holders.push_back(select_over_chained_joins(
      3,
      both(both(eq(column_of(0, 1), column_of(1, 2)), eq(column_of(1, 1), column_of(2, 1))),
           eq(column_of(2, 2), number(20240131))),
      kDatabase));
  holders.push_back(select_over_chained_joins(
      3, both(eq(column_of(0, 1), column_of(1, 2)), eq(column_of(1, 1), number(102))), kDatabase));
  return holders;
}

// Every table has five columns, a unique key on column 1 with an index on
// it, and indexes on column 2, on column 3 and on columns 3 and 2. Read
// once, as the dictionary's facts are kept between statements.
class CorpusFacts : public AccessFacts {
 public:
  CorpusFacts() {
    TableAccessFacts f;
    f.column_types = {kInt, kInt, kText, kInt, kInt};
    f.nulls_ok = {false, true, true, true, true};
    f.unique_keys = {{1}};
    f.indexes = {{1 << 12, {1}}, {2 << 12, {2}}, {3 << 12, {3}}, {4 << 12, {3, 2}}};
    facts_ = std::make_shared<const TableAccessFacts>(std::move(f));
  }
  SharedTableFacts table_facts(const TableReference&) const override { return facts_; }

 private:
  SharedTableFacts facts_;
};

// Lookups of one row: by the unique key (indexed) and by an indexed column
// that is not unique, the shape of a program's "select ... where c = k".
std::vector<std::unique_ptr<ExprHolder>> lookup_corpus() {
  std::vector<std::unique_ptr<ExprHolder>> holders;
  holders.push_back(select_over_chained_joins(1, eq(column(1), number(4711)), kDatabase));
  holders.push_back(select_over_chained_joins(1, eq(column(2), number(4711)), kDatabase));
  return holders;
}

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
void BM_LookupCopyOnly(benchmark::State& state) { copy_round(state, lookup_corpus(), false, nullptr); }
void BM_LookupCopyAndPlan(benchmark::State& state) {
  const CorpusFacts facts;
  copy_round(state, lookup_corpus(), true, &facts);
}

BENCHMARK(BM_CopyOnly);
BENCHMARK(BM_CopyAndOptimize);
BENCHMARK(BM_CopyAndPlanAccess);
BENCHMARK(BM_JoinCopyOnly);
BENCHMARK(BM_JoinCopyAndPlan);
BENCHMARK(BM_LookupCopyOnly);
BENCHMARK(BM_LookupCopyAndPlan);

}  // namespace
