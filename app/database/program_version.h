// The main program's version, taken from the project's version: the login
// compares it with the program's row of "funzioni", which tavrel-admin
// writes, and installed session scripts carry it.
#pragma once

#include <compare>
#include <string>

namespace tavrel {

struct ProgramVersion {
  int major = 0, minor = 0, revision = 0;
  auto operator<=>(const ProgramVersion&) const = default;
};

ProgramVersion program_version();
// "MAJOR.MINOR.REVISION"
std::string version_text(const ProgramVersion& v);

}  // namespace tavrel
