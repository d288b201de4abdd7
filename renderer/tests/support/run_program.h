#pragma once
// Running a program with an argument vector and capturing its output.
#include <string>
#include <vector>

namespace brenvox::testing {

struct ProgramResult {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // standard output
};

// Standard error is thrown away.
ProgramResult run_program(const std::vector<std::string>& argv);

}  // namespace brenvox::testing
