#pragma once
// Running a program with an argument vector and capturing its output.
#include <chrono>
#include <string>
#include <vector>

namespace brenvox::testing {

struct ProgramResult {
  int status = -1;         // exit status, -1 when it did not exit normally
  bool timed_out = false;  // it was killed at the time limit
  std::string out;         // standard output
  std::string err;         // standard error
};

// Waits at most `limit`; a program still running then is killed and reaped.
ProgramResult run_program(const std::vector<std::string>& argv,
                          std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace brenvox::testing
