// posix_spawn with the program's own path as its first argument.
#include "launcher/program_starter.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace brenvox::gavrotti {
namespace {

// What run_and_wait reports for a program that a signal ended.
constexpr int kKilledBySignal = -1;

std::optional<pid_t> spawn(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawn (not spawnp): the path is used as given, never searched for.
  int error = ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) {
    std::fprintf(stderr, "gavrotti: cannot start %s: %s\n", program.c_str(), std::strerror(error));
    return std::nullopt;
  }
  return pid;
}

}  // namespace

bool SpawnStarter::start(const std::string& program, const std::vector<std::string>& arguments) {
  return spawn(program, arguments).has_value();
}

std::optional<int> SpawnStarter::run_and_wait(const std::string& program,
                                              const std::vector<std::string>& arguments) {
  auto pid = spawn(program, arguments);
  if (!pid) return std::nullopt;
  int status = 0;
  pid_t waited;
  do {
    waited = ::waitpid(*pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited != *pid) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBySignal;
}

}  // namespace brenvox::gavrotti
