// Forked helpers, cues and scratch segment names.
#include "engine/net/ipc/tests/process_fixture.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/shm/lock_files.h"
#include "platform/shm/shared_object.h"

namespace brenvox::net::ipc::testing {

// Helps tests that need more than one process. A cue is one byte in a pipe made before the fork,
// so parent and child share it, and a take blocks until enough bytes came or its time ran out.
// Child processes are recorded when forked and struck off once reaped, which lets the final
// clean-up kill just those still running. Scratch names keep concurrent tests apart in shared
// memory, and removal derives the object names from the same settings.
Cue::Cue() {
  if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
}
Cue::~Cue() {
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}
void Cue::give(int count) {
  for (int i = 0; i < count; ++i) [[maybe_unused]] auto n = ::write(fds_[1], "x", 1);
}
void Cue::close_giving() {
  // A reader sees the end of the pipe only when no process holds the write end, so each process
  // with a copy has to close its own. The -1 keeps the destructor from closing the number again.
  if (fds_[1] >= 0) ::close(fds_[1]);
  fds_[1] = -1;
}
bool Cue::take(int count, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (count > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fds_[0], POLLIN, 0};
    // A timeout or an interrupting signal both come back here; the loop then works out the time
    // left anew.
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char c;
    if (::read(fds_[0], &c, 1) != 1) return false;
    --count;
  }
  return true;
}

pid_t ChildProcesses::start(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child must never return into the test runner.
    const int status = body();
    ::_exit(status);
  }
  if (pid > 0) running_.push_back(pid);
  return pid;
}

int ChildProcesses::wait(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      std::erase(running_, pid);
      // A child ended by a signal reports 128 plus its number, so SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (done < 0 || std::chrono::steady_clock::now() > deadline) {
      kill_now(pid);
      return kChildTimedOut;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void ChildProcesses::kill_now(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  std::erase(running_, pid);
}

void ChildProcesses::kill_all() {
  while (!running_.empty()) kill_now(running_.back());
}

SegmentSettings scratch_settings(int layout_version) {
  static std::atomic<int> serial{0};
  SegmentSettings s;
  // Process 812 gets BvT812x0, then BvT812x1. A forked child inherits the counter but has another
  // pid.
  s.base_name = "BvT" + std::to_string(::getpid()) + "x" + std::to_string(serial++);
  s.layout_version = layout_version;
  return s;
}

void remove_segment_objects(const SegmentSettings& settings) {
  const std::string mapping = settings.layout_version == kLayoutVersion1
                                  ? std::string(kVersion1MappingName)
                                  : settings.base_name + "_" + std::to_string(settings.layout_version);
  const std::string object = shm::private_object_name(mapping);
  shm::SharedMapping map;
  // The mutex set's name is stored inside the segment as count:name, so it has to be read before
  // the segment is removed.
  if (shm::open_shared_object(object, kHeaderBytes + data_bytes(settings.layout_version), &map) == 0) {
    int count = 0;
    char name[kMutexAddressBytes] = {};
    if (std::sscanf(reinterpret_cast<const char*>(map.data() + kHeaderBytes), "%d:%31s", &count, name) == 2)
      shm::remove_shared_object(shm::private_object_name(name));
  }
  shm::remove_shared_object(object);
  shm::remove_shared_object(wake_board_object(mapping));
  const std::string folder = shm::private_runtime_folder();
  ::unlink((folder + "/" + mapping + ".lock").c_str());
  ::unlink((folder + "/" + mapping + ".users").c_str());
}

}  // namespace brenvox::net::ipc::testing
