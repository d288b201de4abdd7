// Compiles a generated 10,000-line DAL program and reports lines per second.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/compiler/driver.h"
#include "engine/compiler/keywords.h"

namespace {

class BenchSession : public brenvox::CompileSession {
 public:
  void record_error(int, std::uint16_t, const char*, const char*) override { ++errors; }
  std::uint32_t option_word() const override { return 0; }
  int errors = 0;
};

constexpr int kLines = 10000;

// A mix of the statements the compiler knows: declarations, output with
// expressions, calls, casts, cursor columns and control parameters.
std::string generate_program() {
  // Each template takes exactly three %d, because generate_program always passes i three times; a
  // new one must do the same. The doubled %% leaves a literal %d in the DAL text.
  static const char* const lines[] = {
      "declare integer n%d = %d * 2 + 1, m%d;",
      "print a%d + b * (c - %d) / 3, 'text %d', $12.50 >= x;",
      "printf(\"%%d items\", $len(name%d) + %d, cur->price, :v%d);",
      "print INTEGER -x%d, CHAR[%d + 1] y, f(a, , %d) IS NOT NULL;",
      "/* comment %d */ printctl %d, mode = on%d;",
      "error %d, code%d, 'failed' + %d;",
      "{ print NOT a%d = b AND c OR d XOR e; printall c%d; } ; printinfo x%d;",
  };
  std::string program;
  char buf[256];
  for (int i = 0; i < kLines; ++i) {
    // The templates take turns: i = 8 picks the second and gives "print a8 + b * (c - 8) / 3,
    // 'text 8', ...".
    std::snprintf(buf, sizeof buf, lines[i % 7], i, i, i);
    program += buf;
    program += '\n';
  }
  return program;
}

void BM_CompileProgram(benchmark::State& state) {
  brenvox::init_keyword_hash();
  const std::string program = generate_program();
  BenchSession session;
  for (auto _ : state) {
    // Each iteration starts from a new frame and a new text, so making the text and freeing the
    // program are timed along with the compilation.
    brenvox::CompileFrame frame;
    frame.text = brenvox::submitted_text_new(program.data(), program.size(), nullptr);
    int rc = brenvox::dal_compile(session, frame);
    benchmark::DoNotOptimize(frame.first);
    // There is no early exit here, so a failed compilation still reaches program_free.
    if (rc != 0) state.SkipWithError("the generated program does not compile");
    brenvox::program_free(frame);
  }
  // The rate multiplies kLines by the iterations before dividing by the time: 20 ms an iteration
  // gives 500,000 lines a second.
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileProgram)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
