// An engine session for the benchmarks: runs a DAL program through the
// client API and collects what it prints.
#pragma once
#include <brenvox/cl.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

// The items one DAL program prints, as text; nullopt when it fails.
std::optional<std::vector<std::string>> run_dal(CLHandle h, const std::string& program);

// A session of op1 on the host with the database "bench" open; aborts when
// it cannot be made.
CLHandle engine_session(const char* host);

}  // namespace bench
