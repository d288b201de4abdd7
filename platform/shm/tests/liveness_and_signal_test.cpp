// Process liveness through pidfds and the datagram-socket signals.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/shm/process_liveness.h"
#include "platform/shm/signal_socket.h"

namespace brenvox::shm {
namespace {

TEST(ProcessLiveness, TellsRunningFromEndedProcesses) {
  EXPECT_TRUE(process_alive(::getpid()));
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // An ended child that is not reaped yet (a zombie) no longer runs.
  for (int i = 0; i < 200 && process_alive(child); ++i) ::usleep(10000);
  EXPECT_FALSE(process_alive(child));
  ::waitpid(child, nullptr, 0);
  EXPECT_FALSE(process_alive(child));
  EXPECT_FALSE(process_alive(0));
}

TEST(SignalSocket, ASetSignalWakesItsOwnerOnce) {
  SignalSocket own;
  ASSERT_EQ(own.open(), 0);
  EXPECT_FALSE(own.drain());
  EXPECT_EQ(set_process_signal(::getpid()), 0);
  EXPECT_EQ(set_process_signal(::getpid()), 0);
  pollfd p{own.fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 1000), 1);
  EXPECT_TRUE(own.drain());
  EXPECT_FALSE(own.drain());
  own.close();
  EXPECT_NE(set_process_signal(::getpid()), 0) << "a closed signal cannot be set";
}

}  // namespace
}  // namespace brenvox::shm
