// Times per iteration kept from a benchmark run for its closing comparison.
#include "bench/served/iteration_times.h"

namespace bench {

// May be called many times during a run, so both members build up across calls.
void IterationTimes::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& r : runs) {
    const std::string& name = r.run_name.function_name;
    // Without a median the last iteration run wins; once a median is stored, later single runs
    // can't replace it. An accumulated 2 s over 1000 iterations is kept as 0.002.
    if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !medians_.contains(name)) {
      seconds_[name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median" && r.iterations > 0) {
      seconds_[name] = r.real_accumulated_time / static_cast<double>(r.iterations);
      medians_.insert(name);
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

std::optional<double> IterationTimes::seconds(const std::string& function_name) const {
  const auto it = seconds_.find(function_name);
  if (it == seconds_.end()) return std::nullopt;
  return it->second;
}

int run_and_compare(int argc, char** argv, void (*compare)(const IterationTimes&)) {
  benchmark::Initialize(&argc, argv);
  IterationTimes times;
  benchmark::RunSpecifiedBenchmarks(&times);
  // The times are complete only after RunSpecifiedBenchmarks returns; a benchmark the command line
  // filtered out gives nullopt in seconds().
  compare(times);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
