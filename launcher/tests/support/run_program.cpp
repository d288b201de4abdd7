// posix_spawn with pipes, polled until the program ends or its time is up.
#include "launcher/tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

// Runs a program to its end and collects standard output and error together, in the order written.
// The child gets its input through one pipe and writes to another, which is polled until it closes
// or the time limit passes. The exit status is filled in only for a program that closed its output
// in time and exited normally; otherwise it keeps its default. If the program can't be started,
// out holds the reason.
extern char** environ;

namespace brenvox::gavrotti::testing {
namespace {

constexpr int kPollMilliseconds = 50;

// Copies this process's environment except for the names in changes, then adds those with a value.
// An empty value thus removes a variable: {"DISPLAY", ""} leaves the child without DISPLAY, not
// with an empty one.
std::vector<std::string> environment_with(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(text);
  }
  for (const auto& [name, value] : changes)
    if (!value.empty()) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged until the spawn
// call returns. The closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (auto& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

}  // namespace

ProgramRun run_program(const std::vector<std::string>& argv, const std::string& input,
                       const std::map<std::string, std::string>& environment,
                       std::chrono::seconds time_limit) {
  ProgramRun run;
  int in_pipe[2], out_pipe[2];
  // Closed on exec, so the child keeps only the copies made as 0, 1 and 2. If it inherited the
  // writing end of its own input, it would never see that input end.
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) return run;
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 2);
  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = environment_with(environment);
  pid_t pid = 0;
  // The first argument is used as a path, with no search in PATH, so argv must not be empty.
  // Failure comes back as the returned error number, not in errno.
  int error = ::posix_spawn(&pid, arguments[0].c_str(), &actions, nullptr,
                            pointers(arguments).data(), pointers(variables).data());
  // The child's pipe ends are closed here next. While this process held the writing end of the
  // output, reading would never report its end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  if (error == 0) {
    // Small inputs fit the pipe; closing it gives the program its end of input.
    [[maybe_unused]] ssize_t written = ::write(in_pipe[1], input.data(), input.size());
  }
  ::close(in_pipe[1]);
  if (error != 0) {
    ::close(out_pipe[0]);
    run.out = std::string("cannot start: ") + std::strerror(error);
    return run;
  }
  auto deadline = std::chrono::steady_clock::now() + time_limit;
  bool open = true;
  while (open && std::chrono::steady_clock::now() < deadline) {
    // Waiting in slices of 50 ms keeps the deadline in force even for a program that prints
    // nothing.
    pollfd readable{out_pipe[0], POLLIN, 0};
    if (::poll(&readable, 1, kPollMilliseconds) <= 0) continue;
    char buffer[4096];
    ssize_t count = ::read(out_pipe[0], buffer, sizeof buffer);
    // The end of output comes when the last holder of the pipe closes it, which includes processes
    // the program started that inherited it.
    if (count <= 0) open = false;
    else run.out.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(out_pipe[0]);
  int status = 0;
  // Output still open means the time ran out. The kill comes before waitpid, which would otherwise
  // wait as long as the program runs.
  if (open) ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  // A program killed here or ended by a signal has no exit code to report.
  if (!open && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

}  // namespace brenvox::gavrotti::testing
