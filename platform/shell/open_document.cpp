#include "platform/shell/open_document.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace brenvox::shell {
namespace {

bool has_display() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// xdg-mime answers at once; a desktop that makes it hang has no usable
// viewer either.
constexpr std::chrono::milliseconds kQueryLimit{3000};

// What the program writes on its standard output before it ends, within the
// limit; nothing when it cannot be started or is too slow (it is killed).
std::string output_of(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int error = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + kQueryLimit;
  bool finished = false;
  while (error == 0 && !finished) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{out[0], POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) text.append(buffer, std::size_t(n));
    finished = n == 0;
  }
  ::close(out[0]);
  if (error != 0) return {};
  if (!finished) {
    ::kill(pid, SIGKILL);
    text.clear();
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return finished && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : std::string();
}

}  // namespace

bool DesktopOpener::shows_pdf() {
  if (!has_display()) return false;
  const std::string viewer = output_of({"xdg-mime", "query", "default", "application/pdf"});
  return viewer.find_first_not_of(" \t\r\n") != std::string::npos;
}

void DesktopOpener::open_document(const std::string& path) {
  RecordingOpener::open_document(path);
  if (!has_display()) return;
  std::string program = "xdg-open";
  // A name starting with "-" would be read as an option of xdg-open.
  std::string argument = path.starts_with("-") ? "./" + path : path;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The child is not waited for: the desktop application may run for long.
  int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) std::fprintf(stderr, "cannot start xdg-open: %s\n", std::strerror(error));
}

}  // namespace brenvox::shell
