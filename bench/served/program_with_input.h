// A program run to its end with a text on its standard input, what it
// prints dropped: how the benchmarks make their sites with tavrel-admin.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Its exit status, or -1 when it could not start or did not exit.
int run_program(const std::vector<std::string>& args, const std::string& input);

}  // namespace bench
