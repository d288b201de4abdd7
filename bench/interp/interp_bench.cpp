// The interpreter against Lua 5.4 on the same two algorithms: a loop that
// sums the integers 1 to 10,000,000, and a recursive fib(27). DAL runs
// through the client API (compile, run, read the printed result); Lua runs
// in an embedded state. After the runs the ratio DAL/Lua of each algorithm
// (best run against best run) is printed.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <lua.hpp>

namespace {

// The sum does not fit 32 bits: both languages add in double precision.
const char* const kDalSum =
    "integer i;\nfloat s = 0;\n"
    "for (i = 1; i <= 10000000; i++) s = s + i;\n"
    "print s;\n";
const char* const kLuaSum =
    "local s = 0.0\nfor i = 1, 10000000 do s = s + i end\nreturn s\n";

const char* const kDalFib =
    "procedure fib(n) returns integer;\n"
    "{\n  if n < 2 return n;\n  return fib(n - 1) + fib(n - 2);\n}\n"
    "end procedure fib;\n"
    "print fib(27);\n";
const char* const kLuaFib =
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "return fib(27)\n";

CLHandle session() {
  static CLHandle h = [] {
    CLHandle handle = 0;
    if (CLInit(&handle, "", "", "", "") != 0) {
      std::fprintf(stderr, "bench_interp: no engine session\n");
      std::exit(1);
    }
    return handle;
  }();
  return h;
}

// Runs a DAL program and returns its one printed item.
std::string run_dal(const char* program) {
  CLHandle h = session();
  if (CLSend(h, program, -1) != 0 || CLExec(h) != 0) return "error";
  std::string out;
  std::vector<char> buffer(256);
  for (;;) {
    uint16_t type = 64, length = 255, scale = 0, flags = 0;
    const int16_t r = CLGetItem(h, -1, &type, &length, &scale, &flags, buffer.data());
    if (r == 0) out.assign(buffer.data(), length);
    else if (r != 1 && r != -5) break;
  }
  return out;
}

void bench_dal(benchmark::State& state, const char* program) {
  std::string result;
  for (auto _ : state) result = run_dal(program);
  state.SetLabel(result);
}

void bench_lua(benchmark::State& state, const char* program) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string result;
  for (auto _ : state) {
    if (luaL_dostring(L, program) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      break;
    }
    result = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_close(L);
  state.SetLabel(result);
}

// Keeps the best time of each benchmark's repetitions for the ratios: on a
// shared machine the slower runs measure the neighbours.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration) continue;
      double& best = seconds[r.run_name.function_name];
      const double t = r.GetAdjustedRealTime();
      if (best == 0 || t < best) best = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

BENCHMARK_CAPTURE(bench_dal, sum, kDalSum)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(bench_lua, sum, kLuaSum)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(bench_dal, fib, kDalFib)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(bench_lua, fib, kLuaFib)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* algorithm : {"sum", "fib"}) {
    const double dal = reporter.seconds["bench_dal/" + std::string(algorithm)];
    const double lua = reporter.seconds["bench_lua/" + std::string(algorithm)];
    if (dal > 0 && lua > 0) std::printf("%s: DAL/Lua = %.2f\n", algorithm, dal / lua);
  }
  if (CLHandle h = session()) CLEnd(h);
  return 0;
}
