// Process liveness through pidfds, the kept process number and the
// datagram-socket signals.
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "platform/shm/lock_files.h"
#include "platform/shm/own_process.h"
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

bool readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) == 1;
}

// However often it was set, one drain reads every wake-up; a signal closed
// and opened again is set as before.
TEST(SignalSocket, ASetSignalWakesItsOwnerOnce) {
  SignalSocket own;
  ASSERT_EQ(own.open(), 0);
  EXPECT_FALSE(own.drain());
  for (int i = 0; i < 40; ++i) ASSERT_EQ(set_process_signal(::getpid()), 0);
  EXPECT_TRUE(readable(own.fd(), 1000));
  EXPECT_TRUE(own.drain());
  EXPECT_FALSE(readable(own.fd(), 0));
  EXPECT_FALSE(own.drain());
  own.close();
  EXPECT_NE(set_process_signal(::getpid()), 0) << "a closed signal cannot be set";
  ASSERT_EQ(own.open(), 0);
  EXPECT_EQ(set_process_signal(::getpid()), 0);
  EXPECT_TRUE(readable(own.fd(), 1000));
}

// A signal closed and opened again under the same name between two
// wake-ups gets the second, though the first went to the old socket.
TEST(SignalSocket, ASignalOpenedAgainIsWokenWithoutAFailedWakeUpBetween) {
  SignalSocket own;
  ASSERT_EQ(own.open(), 0);
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(set_process_signal(::getpid()), 0);
    EXPECT_TRUE(readable(own.fd(), 1000)) << round;
    own.close();
    ASSERT_EQ(own.open(), 0);
    EXPECT_FALSE(readable(own.fd(), 0)) << round;
  }
  EXPECT_EQ(set_process_signal(::getpid()), 0);
  EXPECT_TRUE(readable(own.fd(), 1000));
}

// A wait reads one wake-up, sleeps until one comes, or ends at its time
// limit; a drain with nothing pending still returns at once.
TEST(SignalSocket, AWaitTakesOneWakeUpOrEndsAtItsTimeLimit) {
  using Clock = std::chrono::steady_clock;
  SignalSocket own;
  ASSERT_EQ(own.open(), 0);
  auto start = Clock::now();
  EXPECT_FALSE(own.wait(30));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
  start = Clock::now();
  EXPECT_FALSE(own.drain());
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(20));
  for (int i = 0; i < 2; ++i) ASSERT_EQ(set_process_signal(::getpid()), 0);
  EXPECT_TRUE(own.wait(1000));
  EXPECT_TRUE(readable(own.fd(), 0)) << "the second wake-up is left";
  EXPECT_TRUE(own.wait(5));
  EXPECT_FALSE(readable(own.fd(), 0));
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(set_process_signal(::getpid()), 0);
  });
  start = Clock::now();
  EXPECT_TRUE(own.wait(10000));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  waker.join();
}

// The exit status of a child within five seconds, else -1 (it is killed).
int child_status(pid_t child) {
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(10000);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  return -1;
}

// The sending socket and the process number are kept per process: a child
// forked after its parent used both has its own, and the parent's still
// serve once the child has ended.
TEST(SignalSocket, AForkedChildSignalsWithItsOwnNumberAndSocket) {
  SignalSocket own;
  ASSERT_EQ(own.open(), 0);
  ASSERT_EQ(set_process_signal(::getpid()), 0);
  ASSERT_EQ(own_pid(), ::getpid());
  ASSERT_TRUE(own.drain());
  const pid_t child = ::fork();
  if (child == 0) {
    SignalSocket child_own;
    const bool ok = own_pid() == ::getpid() && child_own.open() == 0 && set_process_signal(::getpid()) == 0 &&
                    readable(child_own.fd(), 1000) && set_process_signal(::getppid()) == 0;
    ::_exit(ok ? 0 : 1);
  }
  ASSERT_GT(child, 0);
  EXPECT_EQ(child_status(child), 0);
  EXPECT_TRUE(readable(own.fd(), 1000)) << "the child woke its parent";
  EXPECT_TRUE(own.drain());
  EXPECT_EQ(set_process_signal(::getpid()), 0);
  EXPECT_TRUE(readable(own.fd(), 1000));
}

// A sender that knows the runtime folder looks for it again when a wake-up
// fails there: here the peer's signal is in another folder, as the runtime
// folder changed after the sender first used it.
TEST(SignalSocket, AFailedWakeUpLooksForTheRuntimeFolderAgain) {
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  const std::string kept = before ? before : "";
  char pattern[] = "/tmp/signal-folder-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string moved = pattern;
  {
    SignalSocket own;
    ASSERT_EQ(own.open(), 0);
    ASSERT_EQ(set_process_signal(::getpid()), 0);
  }
  ::setenv("XDG_RUNTIME_DIR", moved.c_str(), 1);
  int opened[2];
  ASSERT_EQ(::pipe(opened), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    SignalSocket child_own;
    const char cue = child_own.open() == 0 ? 1 : 0;
    const bool ok = ::write(opened[1], &cue, 1) == 1 && cue && readable(child_own.fd(), 5000);
    ::_exit(ok ? 0 : 1);
  }
  char cue = 0;
  const bool told = child > 0 && readable(opened[0], 5000) && ::read(opened[0], &cue, 1) == 1 && cue == 1;
  EXPECT_TRUE(told);
  if (told) {
    EXPECT_EQ(set_process_signal(child), 0);
  }
  if (child > 0) {
    EXPECT_EQ(child_status(child), 0);
  }
  ::close(opened[0]);
  ::close(opened[1]);
  if (before) ::setenv("XDG_RUNTIME_DIR", kept.c_str(), 1);
  else ::unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(moved);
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
