// Round trips of a small program through the exported API: CLSend, CLExec,
// then CLGetItem until the program has ended. Runs in a temporary system
// folder so that no user files are touched.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

struct Session {
  Session() {
    char tmpl[] = "/tmp/brenvox-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    setenv("BRENVOX_SYSTEM_DIR", dir.c_str(), 1);
    CLInit(&handle, "", "bench", "", "");
  }
  ~Session() {
    CLEnd(handle);
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  CLHandle handle = 0;
};

void BM_PrintOneRoundTrip(benchmark::State& state) {
  static Session session;
  const CLHandle h = session.handle;
  char buffer[64];
  for (auto _ : state) {
    CLSend(h, "print 1;", -1);
    CLExec(h);
    int16_t r;
    do {
      uint16_t type = 64, length = sizeof buffer - 1, scale = 0, flags = 0;
      r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer);
    } while (r == 0 || r == 1);
    if (r != -2) state.SkipWithError("the program failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrintOneRoundTrip);

}  // namespace
