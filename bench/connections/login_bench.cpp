// Connect + login + close per second: CLInit with a host and CLEnd, over
// loopback TCP (a host file line names a dataserver serving in a thread of
// this process) and in-process (no host file line; the engine's own
// dataserver over the data folder). One extra session without a host keeps
// the engine started, so each iteration measures the connection alone.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <cstdlib>
#include <string>

#include "bench/served/served_data_folder.h"

namespace {

struct Fixture {
  Fixture() { CLInit(&keeper, "", "bench", "", ""); }
  ~Fixture() { CLEnd(keeper); }
  bench::ServedDataFolder folder;
  CLHandle keeper = 0;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void login_loop(benchmark::State& state, const char* host) {
  fixture();
  for (auto _ : state) {
    CLHandle h = 0;
    if (CLInit(&h, host, "op1", "pw1", "") != 0) {
      state.SkipWithError("the login failed");
      break;
    }
    CLEnd(h);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ConnectLoginCloseTcp(benchmark::State& state) { login_loop(state, "AcquaTcp"); }
void BM_ConnectLoginCloseInProcess(benchmark::State& state) { login_loop(state, "AcquaMem"); }
BENCHMARK(BM_ConnectLoginCloseTcp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectLoginCloseInProcess)->Unit(benchmark::kMillisecond);

}  // namespace
