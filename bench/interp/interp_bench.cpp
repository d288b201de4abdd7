// The interpreter against Lua 5.4 on the loop shapes that ordinary DAL code
// is made of: plain sums in a for and a while loop, a compound expression,
// a remainder with an if/else, recursive fib(27), a million procedure calls
// with a number and with a text argument, fields read by place from a text
// with $substr, and text appends (the money loop has a benchmark of its own, bench/money).
// DAL runs through the client API (compile, run, read the printed result);
// Lua runs in an embedded state. After the runs the ratio of each program
// (best run against best run) is printed.
#include <benchmark/benchmark.h>
#include <brenvox/cl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <lua.hpp>

namespace {

struct Program {
  const char* name;
  const char* dal;
  const char* lua;
};

// Sums that do not fit 32 bits add in double precision in both languages.
const Program kPrograms[] = {
    {"sum_for",
     "integer i;\nfloat s = 0;\n"
     "for (i = 1; i <= 10000000; i++) s = s + i;\n"
     "print s;\n",
     "local s = 0.0\nfor i = 1, 10000000 do s = s + i end\nreturn s\n"},
    {"sum_while",
     "integer i = 1;\nfloat s = 0;\n"
     "while (i <= 10000000) { s = s + i; i++; }\n"
     "print s;\n",
     "local s, i = 0.0, 1\nwhile i <= 10000000 do s = s + i; i = i + 1 end\nreturn s\n"},
    {"compound",
     "integer i;\nfloat s = 0;\n"
     "for (i = 1; i <= 10000000; i++) s = s + i * 2 - 1;\n"
     "print s;\n",
     "local s = 0.0\nfor i = 1, 10000000 do s = s + i * 2 - 1 end\nreturn s\n"},
    {"remainder_if",
     "integer i;\nfloat s = 0;\n"
     "for (i = 1; i <= 10000000; i++) if (i % 3 = 0) s = s + i; else s = s - 1;\n"
     "print s;\n",
     "local s = 0.0\nfor i = 1, 10000000 do if i % 3 == 0 then s = s + i else s = s - 1 end end\n"
     "return s\n"},
    {"fib",
     "procedure fib(n) returns integer;\n"
     "{\n  if n < 2 return n;\n  return fib(n - 1) + fib(n - 2);\n}\n"
     "end procedure fib;\n"
     "print fib(27);\n",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "return fib(27)\n"},
    {"calls",
     "procedure next_of(n) returns integer;\n{ return n + 1; }\nend procedure next_of;\n"
     "integer i, k = 0;\n"
     "for (i = 1; i <= 1000000; i++) k = next_of(k);\n"
     "print k;\n",
     "local function next_of(n) return n + 1 end\n"
     "local k = 0\nfor i = 1, 1000000 do k = next_of(k) end\nreturn k\n"},
    {"text_calls",
     "procedure width_of(s) returns integer;\n{ return $len(s); }\nend procedure width_of;\n"
     "integer i, k = 0;\nvarchar name = \"ROSSI MARIO\";\n"
     "for (i = 1; i <= 1000000; i++) k = k + width_of(name);\n"
     "print k;\n",
     "local function width_of(s) return #s end\n"
     "local k, name = 0, \"ROSSI MARIO\"\nfor i = 1, 1000000 do k = k + width_of(name) end\nreturn k\n"},
    // A fixed-width text table: each round reads one 8-byte field by place.
    {"substr_table",
     "integer i, k = 0;\nvarchar row = \"A001    B002    C003    D004    E005    F006    G007    H008    \", field;\n"
     "for (i = 0; i < 1000000; i++) { field = $substr(row, i % 8 * 8 + 1, 8); k = k + $len(field); }\n"
     "print k;\n",
     "local k, row = 0, \"A001    B002    C003    D004    E005    F006    G007    H008    \"\n"
     "for i = 0, 999999 do local field = string.sub(row, i % 8 * 8 + 1, i % 8 * 8 + 8); k = k + #field end\n"
     "return k\n"},
    // A text holds at most 65,535 bytes: ten rounds of 10,000 appends.
    {"text_append",
     "integer r, i, total = 0;\nvarchar t;\n"
     "for (r = 1; r <= 10; r++) {\n"
     "  t = \"\";\n"
     "  for (i = 1; i <= 10000; i++) t = t + \"abcde\";\n"
     "  total = total + $len(t);\n"
     "}\n"
     "print total;\n",
     "local total = 0\n"
     "for r = 1, 10 do\n"
     "  local parts = {}\n"
     "  for i = 1, 10000 do parts[#parts + 1] = \"abcde\" end\n"
     "  total = total + #table.concat(parts)\n"
     "end\n"
     "return total\n"},
};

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
  // Milliseconds, by "bench_dal/" or "bench_lua/" and the program's name.
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Program& p : kPrograms) {
    benchmark::RegisterBenchmark((std::string("bench_dal/") + p.name).c_str(), bench_dal, p.dal)
        ->Unit(benchmark::kMillisecond)->Repetitions(5);
    benchmark::RegisterBenchmark((std::string("bench_lua/") + p.name).c_str(), bench_lua, p.lua)
        ->Unit(benchmark::kMillisecond)->Repetitions(5);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto best = [&](const std::string& name) { return reporter.seconds[name]; };
  double log_sum = 0;
  int ratios = 0;
  for (const Program& p : kPrograms) {
    const double dal = best(std::string("bench_dal/") + p.name);
    const double lua = best(std::string("bench_lua/") + p.name);
    if (dal <= 0 || lua <= 0) continue;
    std::printf("%-14s DAL/Lua = %.2f\n", p.name, dal / lua);
    log_sum += std::log(dal / lua);
    ++ratios;
  }
  if (ratios) std::printf("%-14s DAL/Lua = %.2f (geometric mean of %d)\n", "all", std::exp(log_sum / ratios), ratios);
  if (CLHandle h = session()) CLEnd(h);
  return 0;
}
