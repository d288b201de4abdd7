#include "platform/os/poll_set.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>

namespace brenvox {
namespace {

struct PipeEnds {
  PipeEnds() { EXPECT_EQ(::pipe(fds), 0); }
  ~PipeEnds() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  void write_byte() const { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
  int fds[2];
};

// Reports as poll does, call after call on the same set: what is ready, and
// again while it stays ready; nothing and the time limit for the silent;
// negative entries passed over; a changed event asked of a descriptor.
TEST(PollSet, ReportsWhatPollWouldAcrossCalls) {
  PollSet set;
  PipeEnds ready, silent;
  ready.write_byte();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    pollfd fds[] = {{silent.fds[0], POLLIN, 0}, {-1, POLLIN, 0}, {ready.fds[0], POLLIN, 0}};
    EXPECT_EQ(set.poll(fds, 3, 1000), 1);
    EXPECT_EQ(fds[0].revents, 0);
    EXPECT_EQ(fds[1].revents, 0);
    EXPECT_EQ(fds[2].revents, POLLIN);
  }
  pollfd quiet[] = {{silent.fds[0], POLLIN, 0}};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(set.poll(quiet, 1, 20), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));
  // The write end is writable once it is asked for, and silent again when not.
  pollfd write_end[] = {{silent.fds[1], POLLOUT, 0}};
  EXPECT_EQ(set.poll(write_end, 1, 1000), 1);
  EXPECT_EQ(write_end[0].revents, POLLOUT);
  write_end[0].events = 0;
  EXPECT_EQ(set.poll(write_end, 1, 0), 0);
}

// A descriptor left out of a call no longer ends a wait, and one closed
// after forget() whose number a new pipe takes is watched as the new one.
TEST(PollSet, WatchesOnlyTheDescriptorsOfTheLastCall) {
  PollSet set;
  PipeEnds left_out, kept;
  pollfd both[] = {{left_out.fds[0], POLLIN, 0}, {kept.fds[0], POLLIN, 0}};
  EXPECT_EQ(set.poll(both, 2, 0), 0);
  left_out.write_byte();
  pollfd one[] = {{kept.fds[0], POLLIN, 0}};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(set.poll(one, 1, 20), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(15));

  auto reused = std::make_unique<PipeEnds>();
  const int number = reused->fds[0];
  pollfd old_entry[] = {{number, POLLIN, 0}};
  reused->write_byte();
  EXPECT_EQ(set.poll(old_entry, 1, 0), 1);
  set.forget(number);
  reused.reset();
  PipeEnds fresh;
  ASSERT_EQ(fresh.fds[0], number);
  pollfd new_entry[] = {{number, POLLIN, 0}};
  EXPECT_EQ(set.poll(new_entry, 1, 20), 0);
  fresh.write_byte();
  EXPECT_EQ(set.poll(new_entry, 1, 1000), 1);
}

}  // namespace
}  // namespace brenvox
