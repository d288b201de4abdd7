// Starting and stopping the dataserver program in tests.
#include "dataserver/tests/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/os/tests/beside_this_program.h"

extern char** environ;

namespace dataserver::testing {
namespace {

constexpr int kStartWaitMs = 10000;

// Returns the child's pid, or -1 when the spawn failed. The argv entries point into program and
// args without copying, so both must live until posix_spawn returns. A stdin_fd below 0 leaves the
// child with the test's own standard input.
pid_t spawn(const std::vector<std::string>& args, int stdin_fd) {
  std::vector<char*> argv;
  std::string program = brenvox::testing::beside_this_program(DATASERVER_PROGRAM);
  argv.push_back(program.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copy that dup2 makes on standard input does not carry close-on-exec, so it stays open in
  // the child although the pipe ends of run_program are closed there.
  if (stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, stdin_fd, STDIN_FILENO);
  // The signal mask of a test thread must not reach the server.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// The exit status, or -1 when the process did not end within the time.
int wait_for(pid_t pid, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    // waitpid answers 0 while the child still runs. An exit status lies in 0 to 255 and a death by
    // signal is reported as 128, so neither can be mistaken for the -1 of a timeout.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& dir, const std::vector<std::string>& options) {
  const std::string port_file = dir + "/port";
  // Port 0 lets the kernel pick a free port, and the port file is the way the chosen number comes
  // back.
  std::vector<std::string> args{"serve", dir, "--tcp", "127.0.0.1:0", "--port-file", port_file};
  args.insert(args.end(), options.begin(), options.end());
  pid_ = spawn(args, -1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
  while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(port_file);
    unsigned port = 0;
    // A missing or still empty file fails this read and is tried again 10 ms later. After a
    // timeout port_ stays 0 but pid_ is kept, so the destructor still ends the process.
    if (in >> port) {
      port_ = static_cast<std::uint16_t>(port);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop();
}

int ServerProcess::stop(int timeout_ms) {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = wait_for(pid_, timeout_ms);
  if (status == -1) {
    kill(pid_, SIGKILL);
    // SIGKILL cannot be ignored, so this wait needs no limit; it also reaps the child, which would
    // otherwise remain a zombie.
    waitpid(pid_, nullptr, 0);
  }
  // Forgetting the pid keeps the destructor or a second stop from signalling a number the system
  // may have given to another process.
  pid_ = -1;
  return status;
}

void ServerProcess::kill_hard() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int run_program(const std::string& input, const std::vector<std::string>& args) {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return -1;
  const pid_t pid = spawn(args, pipe_fds[0]);
  close(pipe_fds[0]);
  [[maybe_unused]] const ssize_t n = write(pipe_fds[1], input.data(), input.size());
  // Closing the last write end gives the program its end of input; it must come before the wait,
  // or a program reading to the end would never finish.
  close(pipe_fds[1]);
  if (pid <= 0) return -1;
  const int status = wait_for(pid, 20000);
  if (status == -1) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return status;
}

}  // namespace dataserver::testing
