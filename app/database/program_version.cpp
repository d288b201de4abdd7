// The main program's version, set by the build.
#include "app/database/program_version.h"

namespace tavrel {

std::string_view program_version() { return TAVREL_VERSION; }

}  // namespace tavrel
