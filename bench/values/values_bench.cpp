// Throughput of the interpreter's commonest value operations.
#include <benchmark/benchmark.h>

#include "engine/values/calculation.h"
#include "engine/values/litcalc.h"
#include "engine/values/value_lifetime.h"

namespace brenvox {
namespace {

const OperatorWord kAdd = make_operator(2, kArithmetic, 1);

// The time covers a copy and its release as a pair, since each copy is released before the next is
// made.
void BM_ValueCopy(benchmark::State& state) {
  ValueRecord* v = value_new_signed(42);
  for (auto _ : state) {
    ValueRecord* c = value_copy(v);
    benchmark::DoNotOptimize(c);
    value_release(c);
  }
  value_release(v);
  // One item an iteration, so the report gives operations per second; the count is read once the
  // loop has ended.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueCopy);

void BM_IntegerAdd(benchmark::State& state) {
  ValueRecord* a = value_new_signed(40);
  ValueRecord* b = value_new_signed(2);
  for (auto _ : state) {
    // The operation gets copies, which are not released here, so that a and b last for the next
    // round; the time thus includes two copies and the result's release.
    ValueRecord* r = literal_binary_op(kAdd, value_copy(a), value_copy(b));
    benchmark::DoNotOptimize(r);
    value_release(r);
  }
  value_release(a);
  value_release(b);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntegerAdd);

void BM_DecimalAdd(benchmark::State& state) {
  const TypeWord t = make_type_word(DAL_DECIMAL, 15, 2);
  // Both operands are converted from text before the loop, so parsing is not timed. Their signs
  // differ: 12345.67 + -89.01 = 12256.66.
  ValueRecord* a = value_convert(t, value_new_string(SC_VARCHAR, "12345.67", -1));
  ValueRecord* b = value_convert(t, value_new_string(SC_VARCHAR, "-89.01", -1));
  for (auto _ : state) {
    ValueRecord* r = literal_binary_op(kAdd, value_copy(a), value_copy(b));
    benchmark::DoNotOptimize(r);
    value_release(r);
  }
  value_release(a);
  value_release(b);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalAdd);

}  // namespace
}  // namespace brenvox
