/*
 * Checks the typed code and spreads a valid fiscal code over the other fields. Key presses are
 * filtered as the code is typed, then the button leads through verify_text, which judges the
 * length, to verify_code, which judges the content, and on to decode for a fiscal code only. Place
 * names come from the generation form, so that form must exist while this one is in use.
 */
#include "fiscalcode/windows/verification_form.h"

#include <cstdio>

#include "fiscalcode/ansi_text.h"
#include "fiscalcode/code_filter.h"
#include "fiscalcode/rules.h"
#include "fiscalcode/windows/form_definitions.h"
#include "fiscalcode/windows/generation_form.h"
#include "platform/forms/application.h"

namespace brenvox::nerbal {

namespace {

using namespace brenvox::forms;

// Empty text counts as all digits, so the caller checks the length as well.
bool all_digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The system's short date: dd/mm/yyyy.
std::string short_date(const CalendarDate& date) {
  // The usual date takes 10 characters and the terminator, so 16 bytes leave room, and snprintf
  // cuts off anything longer.
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
  return text;
}

}  // namespace

VerificationForm::VerificationForm(Application& app, NerbalWindows& program)
    : DefinedForm(app, NerbalFormDefinition("verification_form.form")),
      code(get<TextBox>("Text1")),
      surname(get<TextBox>("Text2")),
      given_name(get<TextBox>("Text3")),
      sex(get<TextBox>("Text5")),
      birth_date(get<TextBox>("Text4")),
      place(get<TextBox>("Combo1")),
      province(get<Label>("Label8")),
      verify(get<CommandButton>("Command2")),
      program_(program) {
  TextBox* decoded[] = {&surname, &given_name, &sex, &birth_date, &place};
  code.on_change = [this] {
    code.set_text(UCase(code.text()));
    // The text has just been replaced by its upper-case form, so the caret is put back at the end
    // for typing to go on.
    code.set_sel_start(int(code.text().size()));
  };
  code.on_key_press = [this](int& character) {
    // Enter moves to the next field as Tab would; setting the character to 0 keeps it out of the
    // text.
    if (character == ch::kEnter) {
      this->app().post_key(vk::kTab);
      character = 0;
      return;
    }
    if (character == ch::kBackspace || character == ch::kTab || character == ch::kLineFeed) return;
    // Only the text before the caret is judged together with the new character; what follows the
    // caret plays no part in the filter or the length limit.
    const std::string typed = code.text().substr(0, std::size_t(code.sel_start()));
    if (!CodeFilterAccepts(typed, static_cast<unsigned char>(character))) {
      character = 0;
      return;
    }
    std::string next = typed + char(character);
    code.set_max_length(CodeFieldLimit(next));
  };
  for (TextBox* box : decoded) {
    // The lambda copies the pointer, not a reference to the loop variable or the local array, so
    // it stays valid after the constructor ends.
    box->on_got_focus = [box] { box->select_all(); };
    box->on_key_press = [this](int& character) {
      if (character == ch::kEnter) this->app().post_key(vk::kTab);
      // Escape goes back one field, as Shift+Tab.
      if (character == ch::kEscape) this->app().post_key(vk::kTab, kShiftMask);
    };
  }
  place.on_change = [this] {
    // Looks the place up by selecting it in the generation form's own list, so a change here also
    // moves the selection there. Column 2 of the selected row supplies the province.
    GenerationForm& generation = program_.generation();
    generation.select_place(place.text());
    province.set_caption(generation.municipalities().text(2));
  };
  verify.on_click = [this] { verify_text(); };
}

void VerificationForm::verify_text() {
  const std::string& text = code.text();
  // A text of VAT number length must also be all digits; one of fiscal code length passes on
  // length alone, and its characters are left to verify_code.
  if ((text.size() == std::size_t(kVatNumberLength) && all_digits(text)) ||
      text.size() == std::size_t(kFiscalCodeLength)) {
    verify_code(text);
    return;
  }
  program_.message(std::string("Il codice inserito non \xE8") + kLineBreak +
                       "n\xE9 un Codice Fiscale n\xE9 una Partita IVA",
                   MsgIcon::error);
}

void VerificationForm::verify_code(const std::string& text) {
  // Length is enough to tell the two kinds apart, because verify_text lets no other length
  // through.
  if (text.size() == std::size_t(kVatNumberLength)) {
    if (IsValidVatNumber(text)) {
      program_.message("Partita IVA formalmente corretta", MsgIcon::information);
    } else {
      program_.message("Partita IVA formalmente errata", MsgIcon::warning);
    }
    return;
  }
  if (!IsValidFiscalCode(text)) {
    program_.message("Codice Fiscale formalmente errato", MsgIcon::warning);
    return;
  }
  program_.message("Codice Fiscale formalmente corretto", MsgIcon::information);
  decode(text);
}

void VerificationForm::decode(const std::string& fiscal_code) {
  const std::string_view c = fiscal_code;
  // Fixed positions are cut from the code: in one whose characters from index 6 are 80A01H501, the
  // date is 80A01, the sex comes from 01 and the place from H501. The year has two digits, so the
  // current year goes along to settle the century.
  auto date = DecodeBirthDate(c.substr(6, 5), program_.current_year());
  const std::string decoded_sex = DecodeSex(c.substr(9, 2));
  const std::string decoded_place = program_.generation().place_from_code(c.substr(11, 4));
  // The code keeps just three letters each of surname and given name, so those are shown, not the
  // full names.
  surname.set_text(std::string(c.substr(0, 3)));
  given_name.set_text(std::string(c.substr(3, 3)));
  // A date that cannot be decoded leaves the field blank.
  birth_date.set_text(date ? short_date(*date) : std::string());
  sex.set_text(decoded_sex);
  // The province is not set here: the place field's change handler fills it in.
  place.set_text(decoded_place);
}

}  // namespace brenvox::nerbal
