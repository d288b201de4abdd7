// What it costs to start dalrun on a one-line program ("print 1;", no
// dataserver) against the sqlite3 program on a one-line query on an
// in-memory database: each start is a process of its own, timed from the
// spawn to the end of its wait, with its peak resident memory as wait4
// reports it. The two alternate in every round, their order swapped from
// one round to the next, so that a busy machine weighs on both alike; the
// run prints the medians and their ratios.
//
//   bench_startup [ROUNDS [DALRUN]]   (200 rounds and the build's dalrun
//                                      when not given)
//
// Not a Google Benchmark: its loop times a function in one process, where
// here each sample is a process and its memory counts as much as its time.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/tests/beside_this_program.h"

extern char** environ;

namespace {

struct Sample {
  double milliseconds = 0;
  long peak_kilobytes = 0;
};

struct Contender {
  const char* name;
  std::vector<std::string> argv;
  std::vector<Sample> samples;
};

// One start of the program, its output thrown away; ends the run when the
// program cannot be started or fails.
Sample start_once(const Contender& c) {
  std::vector<char*> argv;
  for (const std::string& a : c.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto began = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not run to a clean end\n", c.name);
    std::exit(1);
  }
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
  return {took.count(), usage.ru_maxrss};
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
  const std::string dalrun_program = argc > 2 ? argv[2] : ::brenvox::testing::beside_this_program(DALRUN_PROGRAM);
  if (rounds < 1) {
    std::fprintf(stderr, "usage: %s [ROUNDS [DALRUN]]\n", argv[0]);
    return 2;
  }
  char pattern[] = "/tmp/brenvox-startup-XXXXXX";
  const std::filesystem::path root = mkdtemp(pattern);
  std::filesystem::create_directories(root / "system");
  setenv("BRENVOX_SYSTEM_DIR", (root / "system").c_str(), 1);
  unsetenv("BRENVOX_DATA_DIR");
  std::ofstream(root / "one_line.dal") << "print 1;\n";

  Contender dalrun{"dalrun", {dalrun_program, (root / "one_line.dal").string()}, {}};
  Contender sqlite{"sqlite3", {"sqlite3", ":memory:", "select 1;"}, {}};
  // The first start of each fills the page cache and the engine's system folder.
  start_once(dalrun);
  start_once(sqlite);
  for (int round = 0; round < rounds; ++round) {
    Contender& first = round % 2 ? sqlite : dalrun;
    Contender& second = round % 2 ? dalrun : sqlite;
    first.samples.push_back(start_once(first));
    second.samples.push_back(start_once(second));
  }
  std::filesystem::remove_all(root);

  auto medians = [](const Contender& c) {
    std::vector<double> ms;
    std::vector<long> kb;
    for (const Sample& s : c.samples) {
      ms.push_back(s.milliseconds);
      kb.push_back(s.peak_kilobytes);
    }
    return Sample{median(ms), median(kb)};
  };
  const Sample d = medians(dalrun), s = medians(sqlite);
  std::printf("%d rounds, medians\n", rounds);
  std::printf("%-8s %10s %12s\n", "", "wall ms", "peak KB");
  std::printf("%-8s %10.2f %12ld\n", dalrun.name, d.milliseconds, d.peak_kilobytes);
  std::printf("%-8s %10.2f %12ld\n", sqlite.name, s.milliseconds, s.peak_kilobytes);
  std::printf("%-8s %9.2fx %11.2fx\n", "ratio", d.milliseconds / s.milliseconds,
              double(d.peak_kilobytes) / double(s.peak_kilobytes));
  return 0;
}
