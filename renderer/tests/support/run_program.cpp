/*
 * Spawns a child with its standard output and error on two pipes, collects both until they close
 * or the time is up, then reaps it. A child that is late is killed first. When a pipe or the spawn
 * fails, the result keeps its defaults, with status -1.
 */
#include "renderer/tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brenvox::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Reads both pipes until they close or the deadline passes; answers whether
// they closed in time.
bool drain(int out_fd, int err_fd, Clock::time_point deadline, ProgramResult& result) {
  // Both pipes are polled together: reading one to its end first could block a child that has
  // filled the other.
  pollfd fds[] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[] = {&result.out, &result.err};
  int open_pipes = 2;
  while (open_pipes > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        // poll skips entries with a negative descriptor, so a closed pipe no longer wakes the
        // loop.
        fds[i].fd = -1;
        --open_pipes;
      }
    }
  }
  return true;
}

}  // namespace

ProgramResult run_program(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ProgramResult result;
  int out_pipe[2], err_pipe[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
  // stay open there.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  // The parent's write ends must be closed before draining, or the pipes would never reach end of
  // file.
  posix_spawn_file_actions_destroy(&actions);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  if (error == 0) {
    if (!drain(out_pipe[0], err_pipe[0], Clock::now() + limit, result)) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
    }
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus) && !result.timed_out) result.status = WEXITSTATUS(wstatus);
  }
  ::close(out_pipe[0]);
  ::close(err_pipe[0]);
  return result;
}

}  // namespace brenvox::testing
