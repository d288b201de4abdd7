// Allocation and release through the engine's allocators, with the C heap
// beside them for scale.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/memory/memory.h"

namespace {

using brenvox::engine_alloc;
using brenvox::engine_free;

// One block at a time: a small-block pool is made and released each round.
void BM_EnginePair(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = engine_alloc(size);
    benchmark::DoNotOptimize(p);
    engine_free(p);
  }
}

// A thousand blocks live at once, freed in allocation order.
void BM_EngineBatch(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<void*> blocks(1000);
  for (auto _ : state) {
    for (void*& p : blocks) p = engine_alloc(size);
    benchmark::DoNotOptimize(blocks.data());
    for (void* p : blocks) engine_free(p);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
}

void BM_MallocBatch(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<void*> blocks(1000);
  for (auto _ : state) {
    for (void*& p : blocks) p = std::malloc(size);
    benchmark::DoNotOptimize(blocks.data());
    for (void* p : blocks) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(blocks.size()));
}

void small_and_large(benchmark::internal::Benchmark* b) {
  for (int size : {16, 24, 40, 200, 4000, 65536}) b->Arg(size);
}

BENCHMARK(BM_EnginePair)->Apply(small_and_large);
BENCHMARK(BM_EngineBatch)->Apply(small_and_large);
BENCHMARK(BM_MallocBatch)->Apply(small_and_large);

}  // namespace

int main(int argc, char** argv) {
  if (brenvox::driver_memory_init() != 0) return 1;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  brenvox::allocator_release_all();
  brenvox::driver_memory_release();
  return 0;
}
