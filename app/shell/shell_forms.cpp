// The shell's shipped form definitions, read once each.
#include "app/shell/shell_forms.h"

#include <string>

#include "app/shell/shipped_forms.h"

namespace tavrel::shell {

// The name has to match exactly, and the first shipped form that bears it is taken.
const brenvox::forms::FormDefinition& shell_form(std::string_view file_name) {
  for (const brenvox::forms::NamedShippedForm& shipped : shipped_forms()) {
    if (shipped.form.file_name == file_name) return brenvox::forms::shipped_definition(shipped.form);
  }
  // Window constructors hand the result straight to their base class, so an unknown name has to
  // throw.
  throw brenvox::forms::DefinitionError(std::string(file_name), 0, "the program ships no such form");
}

}  // namespace tavrel::shell
