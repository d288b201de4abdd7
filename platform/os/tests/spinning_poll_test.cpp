#include "platform/os/spinning_poll.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// Lets every spin happen, whatever the load, and counts their outcomes.
struct OpenGate : SpinGate {
  bool open() override { return true; }
  void spun(bool paid) override { ++(paid ? paid_spins : missed_spins); }
  int paid_spins = 0, missed_spins = 0;
};

double elapsed_ms(SpinClock::time_point since) {
  return std::chrono::duration<double, std::milli>(SpinClock::now() - since).count();
}

TEST(SpinningPoll, AnswersAtOnceWhatIsReadyOrAskedWithoutWaiting) {
  Pipe ready, silent;
  OpenGate gate;
  ready.write_byte();
  pollfd p = ready.readable();
  const auto start = SpinClock::now();
  EXPECT_EQ(poll_spinning_first(&p, 1, start + 10s, 5000, nullptr, &gate), 1);
  EXPECT_TRUE(p.revents & POLLIN);
  // A caller that asks for no wait gets none, whatever the spin deadline.
  pollfd q = silent.readable();
  EXPECT_EQ(poll_spinning_first(&q, 1, start + 10s, 0, nullptr, &gate), 0);
  EXPECT_LT(elapsed_ms(start), 1000);
}

TEST(SpinningPoll, SeesWhatComesDuringTheSpinAndSleepsAfterIt) {
  Pipe late, silent;
  OpenGate gate;
  pollfd p = late.readable();
  std::thread writer([&] {
    std::this_thread::sleep_for(5ms);
    late.write_byte();
  });
  EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + 10s, -1, nullptr, &gate), 1);
  writer.join();
  // Nothing comes: the spin ends at its deadline and the timeout still runs.
  pollfd q = silent.readable();
  const auto start = SpinClock::now();
  EXPECT_EQ(poll_spinning_first(&q, 1, start + 2ms, 30, nullptr, &gate), 0);
  EXPECT_GE(elapsed_ms(start), 30);
  EXPECT_EQ(gate.paid_spins, 1);
  EXPECT_EQ(gate.missed_spins, 1);
}

// A look at memory standing for a pipe's read end; it turns ready at the
// moment named, and records whether it is announced.
struct FlagLook : SpinLook {
  enum class Turns { never, at_once, on_withdraw };
  FlagLook(int fd, Turns turns) : fd_(fd), turns_(turns) {}
  int fd() const override { return fd_; }
  void announce(SpinClock::time_point) override { announced = true, ++announcements; }
  void withdraw() override {
    announced = false;
    if (turns_ == Turns::on_withdraw) set = true;
  }
  bool ready() const override { return set || turns_ == Turns::at_once; }
  int fd_;
  Turns turns_;
  bool set = false, announced = false;
  int announcements = 0;
};

TEST(SpinningPoll, ALookInMemoryReadsAsItsDescriptorAndIsWithdrawnBeforeSleeping) {
  Pipe other, looked;
  OpenGate gate;
  struct Case {
    FlagLook::Turns turns;
    bool ready;
  } cases[] = {
      {FlagLook::Turns::at_once, true},
      // Whatever came as the spin ended is still seen: the look after
      // withdrawing catches it.
      {FlagLook::Turns::on_withdraw, true},
      {FlagLook::Turns::never, false},
  };
  for (const Case& c : cases) {
    FlagLook look(looked.fds[0], c.turns);
    pollfd fds[] = {other.readable(), looked.readable()};
    fds[0].revents = POLLOUT;  // stale, from an earlier poll
    const int ready = poll_spinning_first(fds, 2, SpinClock::now() + 1ms, 20, &look, &gate);
    EXPECT_EQ(ready, c.ready ? 1 : 0);
    EXPECT_EQ(fds[0].revents, 0);
    EXPECT_EQ((fds[1].revents & POLLIN) != 0, c.ready);
    EXPECT_EQ(look.announcements, 1);
    EXPECT_FALSE(look.announced);
  }
  // A look whose descriptor is not polled is never announced, and nor is
  // one when the spin is over.
  FlagLook elsewhere(looked.fds[0], FlagLook::Turns::at_once);
  pollfd p = other.readable();
  EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + 1ms, 1, &elsewhere, &gate), 0);
  pollfd q = looked.readable();
  EXPECT_EQ(poll_spinning_first(&q, 1, SpinClock::now(), 1, &elsewhere, &gate), 0);
  EXPECT_EQ(elsewhere.announcements, 0);
}

TEST(SpinningPoll, AShutGateSleepsAtOnce) {
  struct ShutGate : SpinGate {
    bool open() override { return false; }
    void spun(bool) override { ADD_FAILURE() << "no spin was allowed"; }
  } gate;
  Pipe looked;
  FlagLook look(looked.fds[0], FlagLook::Turns::at_once);
  pollfd p = looked.readable();
  EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + 10s, 1, &look, &gate), 0);
  EXPECT_EQ(look.announcements, 0);
}

// A look whose descriptor is all that is watched, for reading, sleeps in
// its own wait, after a spin or without one; beside another descriptor,
// or for writing, a poll sleeps.
TEST(SpinningPoll, TheLooksOwnWaitSleepsWhenItsDescriptorIsAllThatIsWatched) {
  struct WaitingLook : FlagLook {
    using FlagLook::FlagLook;
    int wait_taking(int timeout_ms) override {
      ++waits;
      EXPECT_EQ(timeout_ms, 20);
      return 1;
    }
    int waits = 0;
  };
  Pipe other, looked;
  OpenGate gate;
  WaitingLook look(looked.fds[0], FlagLook::Turns::never);
  for (const auto spin : {0ms, 1ms}) {
    pollfd p = looked.readable();
    EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + spin, 20, &look, &gate), 1);
    EXPECT_EQ(p.revents, POLLIN);
  }
  EXPECT_EQ(look.waits, 2);
  pollfd both[] = {other.readable(), looked.readable()};
  EXPECT_EQ(poll_spinning_first(both, 2, SpinClock::now(), 20, &look, &gate), 0);
  pollfd writing = {looked.fds[0], POLLIN | POLLOUT, 0};
  EXPECT_EQ(poll_spinning_first(&writing, 1, SpinClock::now(), 20, &look, &gate), 0);
  EXPECT_EQ(look.waits, 2);
}

// While it spins on a look's descriptor alone, the look's own reads are
// its looks: what comes during the spin is taken by the look, not left for
// a poll to find; a spin that finds nothing sleeps in the look's wait.
TEST(SpinningPoll, TheSpinsLooksAreTheLooksOwnReadsWhenItsDescriptorIsAll) {
  struct TakingLook : FlagLook {
    using FlagLook::FlagLook;
    int try_taking() override {
      ++tries;
      char byte;
      return ::read(fd_, &byte, 1) == 1 ? 1 : 0;
    }
    int wait_taking(int) override {
      ++waits;
      return 0;
    }
    int tries = 0, waits = 0;
  };
  Pipe looked;
  ASSERT_EQ(::fcntl(looked.fds[0], F_SETFL, O_NONBLOCK), 0);
  OpenGate gate;
  TakingLook look(looked.fds[0], FlagLook::Turns::never);
  std::thread writer([&] {
    std::this_thread::sleep_for(2ms);
    looked.write_byte();
  });
  pollfd p = looked.readable();
  EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + 5s, 1000, &look, &gate), 1);
  writer.join();
  EXPECT_EQ(p.revents, POLLIN);
  EXPECT_GT(look.tries, 0);
  EXPECT_EQ(look.waits, 0);
  // The byte is the look's: the pipe is empty again.
  pollfd after = looked.readable();
  EXPECT_EQ(::poll(&after, 1, 0), 0);
  EXPECT_EQ(gate.paid_spins, 1);

  EXPECT_EQ(poll_spinning_first(&p, 1, SpinClock::now() + 1ms, 20, &look, &gate), 0);
  EXPECT_EQ(look.waits, 1);
  EXPECT_EQ(gate.missed_spins, 1);
}

TEST(SpinHistory, MissesShutItForGrowingPausesAndAPaidSpinOpensIt) {
  SpinHistory history;
  // Waits until the next try, after each further miss.
  const int pauses[] = {2, 4, 8, 16, 32, 64, 64};
  EXPECT_TRUE(history.worth_trying());
  history.record(false);
  EXPECT_TRUE(history.worth_trying());
  history.record(false);
  for (int pause : pauses) {
    SCOPED_TRACE(pause);
    for (int i = 1; i < pause; ++i) EXPECT_FALSE(history.worth_trying());
    EXPECT_TRUE(history.worth_trying());
    history.record(false);
  }
  EXPECT_FALSE(history.worth_trying());
  for (int i = 1; i < 64; ++i) history.worth_trying();
  history.record(true);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(history.worth_trying());
}

TEST(SpinGate, NoProcessorIsToSpareWhileMoreThreadsRunThanProcessors) {
  const unsigned busy = 2 * std::max(1u, std::thread::hardware_concurrency());
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  for (unsigned i = 0; i < busy; ++i)
    load.emplace_back([&stop] {
      while (!stop.load(std::memory_order_relaxed)) {
      }
    });
  // The load is looked at every few milliseconds: give it a few looks.
  bool spare = true;
  for (int i = 0; i < 50 && spare; ++i) {
    std::this_thread::sleep_for(5ms);
    spare = processor_to_spare();
  }
  stop = true;
  for (std::thread& t : load) t.join();
  EXPECT_FALSE(spare);
}

}  // namespace
}  // namespace brenvox
