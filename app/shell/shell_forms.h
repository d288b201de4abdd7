// The definitions of the shell's own windows (the *.form files beside their
// C++), which ship inside the program.
#pragma once

#include <string_view>

#include "platform/forms/form_definition.h"

namespace tavrel::shell {

// The definition in the shipped file of that name ("login.form"), read and
// checked on first use; throws DefinitionError for a bad or unknown one.
const brenvox::forms::FormDefinition& shell_form(std::string_view file_name);

}  // namespace tavrel::shell
