// A "dataserver serve" process for tests: started on a fresh data folder
// with a port file, stopped with SIGTERM (and killed if it does not end in
// time) when the object goes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace dataserver::testing {

class ServerProcess {
 public:
  // Starts the program on dir, listening on 127.0.0.1 with a free port.
  explicit ServerProcess(const std::string& dir);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // 0 when the port file did not appear in time.
  std::uint16_t port() const { return port_; }
  // Sends SIGTERM and waits; the exit status, or -1 when it had to be killed.
  int stop(int timeout_ms = 5000);
  // Kills the process at once, as a crash would.
  void kill_hard();

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

// Runs the program with arguments, standard input from text; the exit status.
int run_program(const std::string& input, const std::vector<std::string>& args);

}  // namespace dataserver::testing
