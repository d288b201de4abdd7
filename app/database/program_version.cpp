// The main program's version, set by the build.
#include "app/database/program_version.h"

namespace tavrel {

ProgramVersion program_version() { return {TAVREL_VERSION_MAJOR, TAVREL_VERSION_MINOR, TAVREL_VERSION_PATCH}; }

std::string version_text(const ProgramVersion& v) {
  return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.revision);
}

}  // namespace tavrel
