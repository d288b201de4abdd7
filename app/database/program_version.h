// The main program's version, "MAJOR.MINOR.PATCH", taken from the project's
// version: the login compares it with the row of "funzioni", and installed
// session scripts carry it.
#pragma once

#include <string_view>

namespace tavrel {

std::string_view program_version();

}  // namespace tavrel
