#include "platform/os/spinning_poll.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace brenvox {
namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void write_byte() const { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
  pollfd readable() const { return {fds[0], POLLIN, 0}; }
  int fds[2];
};

double elapsed_ms(SpinClock::time_point since) {
  return std::chrono::duration<double, std::milli>(SpinClock::now() - since).count();
}

TEST(SpinningPoll, AnswersAtOnceWhatIsReadyOrAskedWithoutWaiting) {
  Pipe ready, silent;
  ready.write_byte();
  pollfd p = ready.readable();
  const auto start = SpinClock::now();
  EXPECT_EQ(poll_spinning_first(&p, 1, start + 10s, 5000), 1);
  EXPECT_TRUE(p.revents & POLLIN);
  // A caller that asks for no wait gets none, whatever the spin deadline.
  pollfd q = silent.readable();
  EXPECT_EQ(poll_spinning_first(&q, 1, start + 10s, 0), 0);
  EXPECT_LT(elapsed_ms(start), 1000);
}

TEST(SpinningPoll, SeesWhatComesDuringTheSpinAndSleepsAfterIt) {
  Pipe late, silent;
  pollfd p = late.readable();
  std::thread writer([&] {
    std::this_thread::sleep_for(5ms);
    late.write_byte();
  });
  EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + 10s, -1), 1);
  writer.join();
  // Nothing comes: the spin ends at its deadline and the timeout still runs.
  pollfd q = silent.readable();
  const auto start = SpinClock::now();
  EXPECT_EQ(poll_spinning_first(&q, 1, start + 2ms, 30), 0);
  EXPECT_GE(elapsed_ms(start), 30);
}

}  // namespace
}  // namespace brenvox
