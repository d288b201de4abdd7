// Process liveness through pidfds and the datagram-socket signals.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/shm/lock_files.h"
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

// A child that opens its signal and is then killed, so that it cannot
// close it; its number, reaped, or 0.
pid_t killed_signal_owner() {
  int ready[2];
  if (::pipe(ready) != 0) return 0;
  const pid_t child = ::fork();
  if (child == 0) {
    SignalSocket own;
    const char opened = own.open() == 0 ? 1 : 0;
    if (::write(ready[1], &opened, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char opened = 0;
  pollfd p{ready[0], POLLIN, 0};
  const bool told = child > 0 && ::poll(&p, 1, 5000) == 1 && ::read(ready[0], &opened, 1) == 1;
  ::close(ready[0]);
  if (child <= 0) return 0;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return told && opened ? child : 0;
}

bool name_exists(pid_t pid) {
  struct stat st;
  return ::lstat((private_runtime_folder() + "/HalvernSig" + std::to_string(pid)).c_str(), &st) == 0;
}

// The name a killed process leaves behind goes as soon as a peer that
// signals it, or any process that opens its own signal, finds it stale.
TEST(SignalSocket, AKilledOwnersNameIsRemovedWhenFoundStale) {
  struct Case {
    const char* finder;
    void (*find)(pid_t);
  } cases[] = {
      {"a peer signalling it", [](pid_t pid) { EXPECT_EQ(set_process_signal(pid), ECONNREFUSED); }},
      {"a process opening its own", [](pid_t) {
         SignalSocket own;
         EXPECT_EQ(own.open(), 0);
       }},
  };
  for (const Case& c : cases) {
    const pid_t killed = killed_signal_owner();
    ASSERT_NE(killed, 0) << c.finder;
    ASSERT_TRUE(name_exists(killed)) << c.finder;
    c.find(killed);
    EXPECT_FALSE(name_exists(killed)) << c.finder;
  }
}

}  // namespace
}  // namespace brenvox::shm
