// A fixed number of one-row lookups through the engine's client API,
// in-process, on a 100,000-row SQLite table, by its key ("id") or by an
// indexed column ("meter"), with the optimizer on or off:
//   bench_optimizer_lookups COUNT id|meter on|off
// Meant to run under
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*measured_phase*'
// whose total divided by COUNT is the cost of one lookup.
//   bench_optimizer_lookups COUNT id|meter both [tcp]
// times rounds of COUNT lookups with the optimizer on and off in turn, in
// one session, so that both sides see the same machine; it prints each
// round and the median of the rate ratios. With "tcp" the session reaches
// the dataserver (a thread of this program) over loopback TCP.
#include <brenvox/cl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/served/accounts_fixture.h"
#include "bench/served/dal_session.h"
#include "bench/served/served_data_folder.h"
#include "dataserver/server/fixture_admin.h"

using namespace dataserver::testing;

namespace {

struct Lookup {
  const char* column;
  int (*value_of)(int id);
};

int key_of(int id) { return id; }

// A char(n) column prints padded with spaces to its width.
std::string without_padding(const std::string& text) { return text.substr(0, text.find_last_not_of(' ') + 1); }

// Count lookups of random rows, each checked.
void lookups(CLHandle h, const Lookup& lookup, int count) {
  std::mt19937 random(7);
  for (int i = 0; i < count; ++i) {
    const int id = static_cast<int>(random() % kAccountRows) + 1;
    const std::string program = "declare integer k = " + std::to_string(lookup.value_of(id)) +
                                "; select name from accounts where " + lookup.column +
                                " = k into c; fetch next of c; print c->name;";
    const auto printed = bench::run_dal(h, program);
    if (!printed || printed->size() != 1 || without_padding(printed->front()) != "customer " + std::to_string(id)) {
      std::fprintf(stderr, "the lookup by %s did not print its row\n", lookup.column);
      std::exit(1);
    }
  }
}

// What callgrind measures: the lookups alone, warmed up.
__attribute__((noinline)) void measured_phase(CLHandle h, const Lookup& lookup, int count) {
  lookups(h, lookup, count);
}

double seconds_for(CLHandle h, const Lookup& lookup, int count, const char* optimizer) {
  setenv("BRENVOX_OPTIMIZER", optimizer, 1);
  const auto start = std::chrono::steady_clock::now();
  lookups(h, lookup, count);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rounds alternate which side runs first, so that neither always follows
// the other.
void time_both_ways(CLHandle h, const Lookup& lookup, int count) {
  constexpr int kRounds = 41;
  std::vector<double> ratios;
  for (int round = 0; round < kRounds; ++round) {
    const bool on_first = round % 2 == 0;
    const double first = seconds_for(h, lookup, count, on_first ? "on" : "off");
    const double second = seconds_for(h, lookup, count, on_first ? "off" : "on");
    const double on = on_first ? first : second, off = on_first ? second : first;
    std::printf("round %2d: on %.2f us, off %.2f us a lookup\n", round + 1, on * 1e6 / count, off * 1e6 / count);
    ratios.push_back(off / on);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("lookup by %s with the optimizer on: %.3f of its rate with it off (median of %d rounds; quartiles %.3f, %.3f)\n",
              lookup.column, ratios[kRounds / 2], kRounds, ratios[kRounds / 4], ratios[3 * kRounds / 4]);
}

}  // namespace

int main(int argc, char** argv) {
  const bool over_tcp = argc == 5 && std::string(argv[4]) == "tcp";
  if (argc != 4 && !(over_tcp && std::string(argv[3]) == "both")) {
    std::fprintf(stderr, "usage: %s COUNT id|meter on|off, or %s COUNT id|meter both [tcp]\n", argv[0], argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const Lookup lookup = std::string(argv[2]) == "meter" ? Lookup{"meter", meter_code} : Lookup{"id", key_of};
  const bool both_ways = std::string(argv[3]) == "both";
  // The warm-up runs with the optimizer on when both ways are timed.
  setenv("BRENVOX_OPTIMIZER", both_ways ? "on" : argv[3], 1);
  bench::ServedDataFolder folder;
  std::string error;
  if (!dataserver::load_fixture_into(folder.data_dir(), "bench", accounts_fixture(), "op1", &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const CLHandle h = bench::engine_session(over_tcp ? "AcquaTcp" : "AcquaMem");
  // The first lookups read the dictionary and prepare the backend's
  // statements; the measured ones see the steady state.
  lookups(h, lookup, 20);
  if (both_ways) {
    time_both_ways(h, lookup, count);
  } else {
    measured_phase(h, lookup, count);
    std::printf("%d lookups by %s, optimizer %s\n", count, lookup.column, argv[3]);
  }
  CLEnd(h);
  return 0;
}
