// Runs a program for a test: its arguments as a vector, the given text on
// its standard input, a few environment variables changed, and a time limit
// after which it is killed.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace brenvox::gavrotti::testing {

struct ProgramRun {
  int status = -1;  // exit status; -1 when it did not exit by itself in time
  std::string out;  // standard output and standard error
};

ProgramRun run_program(const std::vector<std::string>& argv, const std::string& input,
                       const std::map<std::string, std::string>& environment = {},
                       std::chrono::seconds time_limit = std::chrono::seconds(60));

}  // namespace brenvox::gavrotti::testing
