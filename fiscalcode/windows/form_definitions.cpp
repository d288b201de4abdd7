// The shipped form definitions, read once each.
#include "fiscalcode/windows/form_definitions.h"

#include "fiscalcode/windows/pictures.h"
#include "platform/forms/shipped_form.h"

namespace brenvox::nerbal {

// Generated at build time from the *.form files.
BRENVOX_SHIPPED_FORM_BYTES(kForm_main_window)
BRENVOX_SHIPPED_FORM_BYTES(kForm_generation_form)
BRENVOX_SHIPPED_FORM_BYTES(kForm_verification_form)
BRENVOX_SHIPPED_FORM_BYTES(kForm_archive_form)
BRENVOX_SHIPPED_FORM_BYTES(kForm_card_form)
BRENVOX_SHIPPED_FORM_BYTES(kForm_about_form)
BRENVOX_SHIPPED_FORM_BYTES(kForm_splash_form)

namespace {

// Maps the name a form passes to its constructor to the embedded bytes. A new window needs a bytes
// line above and a row here, or its construction ends in the exception below.
const forms::ShippedForm kShippedForms[] = {
    {"main_window.form", kForm_main_window, kForm_main_window_size},
    {"generation_form.form", kForm_generation_form, kForm_generation_form_size},
    {"verification_form.form", kForm_verification_form, kForm_verification_form_size},
    {"archive_form.form", kForm_archive_form, kForm_archive_form_size},
    {"card_form.form", kForm_card_form, kForm_card_form_size},
    {"about_form.form", kForm_about_form, kForm_about_form_size},
    {"splash_form.form", kForm_splash_form, kForm_splash_form_size},
};

}  // namespace

// Names are compared exactly, extension included: "card_form.form" is found, "card_form" throws.
// Forms call this while initialising their base class, so a wrong name stops the form from being
// built.
const forms::FormDefinition& NerbalFormDefinition(std::string_view file_name) {
  for (const forms::ShippedForm& form : kShippedForms) {
    if (form.file_name == file_name) return forms::shipped_definition(form);
  }
  throw forms::DefinitionError(std::string(file_name), 0, "the program ships no such form");
}

// Gives back a lookup function, so a bitmap is fetched when its name is asked for. Any other name
// yields a null pointer.
forms::PictureSource NerbalPictures() {
  return [](std::string_view name) -> std::shared_ptr<const forms::Picture> {
    if (name == "card") return ProgramBitmap(kCardBitmap);
    if (name == "program") return ProgramBitmap(kProgramPicture);
    return nullptr;
  };
}

}  // namespace brenvox::nerbal
