// A console reporter that keeps each benchmark's real time per iteration, so
// a benchmark program can compare its runs once they are all done. With
// repetitions (best interleaved: --benchmark_repetitions=N
// --benchmark_enable_random_interleaving=true) it keeps their median.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bench {

class IterationTimes : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  // Seconds per iteration of the benchmark function (the median of its
  // repetitions when it has some); none when it did not run.
  std::optional<double> seconds(const std::string& function_name) const;

 private:
  std::map<std::string, double> seconds_;
  std::set<std::string> medians_;  // functions whose time is a median of repetitions
};

// Runs the benchmarks the command line selects, then hands their times to
// compare; the program's exit status.
int run_and_compare(int argc, char** argv, void (*compare)(const IterationTimes&));

}  // namespace bench
