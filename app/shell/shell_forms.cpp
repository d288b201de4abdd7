// The shell's shipped form definitions, read once each.
#include "app/shell/shell_forms.h"

#include <string>

#include "platform/forms/shipped_form.h"

namespace tavrel::shell {

// Generated at build time from the *.form files.
BRENVOX_SHIPPED_FORM_BYTES(kForm_main_window)
BRENVOX_SHIPPED_FORM_BYTES(kForm_splash)
BRENVOX_SHIPPED_FORM_BYTES(kForm_login)
BRENVOX_SHIPPED_FORM_BYTES(kForm_about)

namespace {

const brenvox::forms::ShippedForm kShippedForms[] = {
    {"main_window.form", kForm_main_window, kForm_main_window_size},
    {"splash.form", kForm_splash, kForm_splash_size},
    {"login.form", kForm_login, kForm_login_size},
    {"about.form", kForm_about, kForm_about_size},
};

}  // namespace

const brenvox::forms::FormDefinition& shell_form(std::string_view file_name) {
  for (const brenvox::forms::ShippedForm& form : kShippedForms) {
    if (form.file_name == file_name) return brenvox::forms::shipped_definition(form);
  }
  throw brenvox::forms::DefinitionError(std::string(file_name), 0, "the program ships no such form");
}

}  // namespace tavrel::shell
