// The shell's context in a test: the application, the module state and the
// site the test gives, the rest as a start without arguments leaves it.
#pragma once

#include <utility>

#include "app/shell/shell_context.h"

namespace tavrel::shell::testing {

inline ShellContext test_context(brenvox::forms::Application& app, records::ModuleState& state, ProgramSite site) {
  return ShellContext{app, state, std::move(site), {}, {}, program_version(), {}, {}};
}

}  // namespace tavrel::shell::testing
