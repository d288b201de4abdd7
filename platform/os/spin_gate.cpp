/*
 * Decides whether a thread may spin before it sleeps. The gate asks the thread's own SpinHistory
 * first and then the machine's load, which all threads share through a cached answer. Results
 * reported through spun feed the history, so the caller should report each spin that open allowed.
 */
#include "platform/os/spin_gate.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace brenvox {
namespace {

constexpr int kMissesTolerated = 2;
constexpr int kPauseDoublings = 6;  // at most 64 waits without a spin
constexpr std::chrono::milliseconds kLoadLookEvery{10};

// The affinity mask may allow fewer processors than the machine has, so it is preferred to the
// online count.
int usable_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
}

// Threads ready to run now, this one included; -1 when unknown.
int threads_ready() {
  // Opened once and kept; pread at offset 0 makes the kernel give fresh figures each time.
  static const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[128];
  const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
  if (got <= 0) return -1;
  text[got] = '\0';
  // "0.50 0.40 0.30 2/345 12345": the fourth field's first number.
  int ready = -1;
  if (std::sscanf(text, "%*s %*s %*s %d/", &ready) != 1) return -1;
  return ready;
}

class LoadAndHistoryGate final : public SpinGate {
 public:
  bool open() override { return history_.worth_trying() && processor_to_spare(); }
  void spun(bool paid) override { history_.record(paid); }

 private:
  SpinHistory history_;
};

}  // namespace

bool SpinHistory::worth_trying() {
  if (misses_ < kMissesTolerated) return true;
  // After 2 misses the pause is 2, so one wait is refused and the second may spin; after 3 it is
  // 4, and from 7 misses on it stays 64.
  const int pause = 1 << std::min(misses_ - kMissesTolerated + 1, kPauseDoublings);
  if (++waits_without_ < pause) return false;
  waits_without_ = 0;
  return true;
}

void SpinHistory::record(bool paid) {
  waits_without_ = 0;
  misses_ = paid ? 0 : std::min(misses_ + 1, 30);
}

bool processor_to_spare() {
  using Clock = std::chrono::steady_clock;
  static const int processors = usable_processors();
  // Starting at zero makes the first call take a look.
  static std::atomic<Clock::rep> next_look{0};
  static std::atomic<bool> spare{true};
  const Clock::rep now = Clock::now().time_since_epoch().count();
  Clock::rep due = next_look.load(std::memory_order_relaxed);
  // One thread looks when the last look is old; the others use it.
  if (now >= due && next_look.compare_exchange_strong(due, now + Clock::duration(kLoadLookEvery).count(),
                                                      std::memory_order_relaxed)) {
    const int ready = threads_ready();
    // An unknown load counts as spare. With 4 processors, 3 ready threads leave one free and 4
    // leave none.
    spare.store(ready < 0 || ready < processors, std::memory_order_relaxed);
  }
  return spare.load(std::memory_order_relaxed);
}

SpinGate& thread_spin_gate() {
  thread_local LoadAndHistoryGate gate;
  return gate;
}

}  // namespace brenvox
