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

// A session of `user` on the host with the work area `area` open; 0 when it
// cannot be made.
CLHandle area_session(const char* host, const char* user, const char* password, const char* area);

// Runs `program` on the session and ends the session; a program that fills
// a site prints one check value at its end, and when it fails or prints
// anything but `expected` the benchmark program ends with `what` and
// status 1.
void fill_or_exit(CLHandle h, const std::string& program, const std::string& expected, const char* what);

}  // namespace bench
