// Forked helper processes for the transport's tests: each runs a body and
// exits with its result; every wait has a time limit, and whatever is still
// running when a test ends is killed and reaped. Pipes pass one-byte cues
// between the processes. Each test gets segment names of its own, and
// removes what a failed run leaves in shared memory.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/net/ipc/shared_segment.h"

namespace brenvox::net::ipc::testing {

constexpr int kChildTimeoutMs = 20000;
constexpr int kChildTimedOut = -1;

class Cue {
 public:
  Cue();
  ~Cue();
  Cue(const Cue&) = delete;
  Cue& operator=(const Cue&) = delete;
  void give(int count = 1);
  // True once `count` cues came within the time limit.
  bool take(int count = 1, int timeout_ms = kChildTimeoutMs);
  // Ends every later take with false (the giver is gone).
  void close_giving();

 private:
  int fds_[2];
};

class ChildProcesses {
 public:
  ~ChildProcesses() { kill_all(); }
  // Runs body in a new process, which exits with its result.
  pid_t start(const std::function<int()>& body);
  // The exit status of the child, or kChildTimedOut (it is then killed).
  int wait(pid_t pid, int timeout_ms = kChildTimeoutMs);
  void kill_now(pid_t pid);
  void kill_all();

 private:
  std::vector<pid_t> running_;
};

// Settings with a segment name of the test's own.
SegmentSettings scratch_settings(int layout_version = kLayoutVersion2);
// Removes the segment of these settings and its mutex set, if left behind.
void remove_segment_objects(const SegmentSettings& settings);

}  // namespace brenvox::net::ipc::testing
