// dalrun with the engine clock fixed: the DAL golden tests of the time
// built-ins run through this program, never through the shipped library.
// DALRUN_FIXED_NOW holds the wall time in milliseconds since the epoch.
#include <cstdio>
#include <cstdlib>

#include "platform/clock/clock.h"
#include "tools/dalrun/dalrun.h"

int main(int argc, char** argv) {
  const char* now = std::getenv("DALRUN_FIXED_NOW");
  if (now == nullptr) {
    std::fprintf(stderr, "dalrun_fixed_clock: DALRUN_FIXED_NOW is not set\n");
    return 2;
  }
  brenvox::clock_fix_now(std::strtoll(now, nullptr, 10));
  return dalrun_main(argc, argv);
}
