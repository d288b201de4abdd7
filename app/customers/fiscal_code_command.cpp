// The customer's fiscal code from the fiscal-code program (see
// fiscal_code_command.h).
#include "app/customers/fiscal_code_command.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/records/record_messages.h"
#include "controls/common/form_value.h"
#include "platform/forms/application.h"

namespace tavrel::customers {

namespace {

// Strips blanks only, not tabs or line ends. The result points into the caller's text, so it must
// be used or copied while that text still exists.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string surname_of(std::string_view full_name, std::string_view first_name) {
  const auto at = full_name.find(first_name);
  // At the very start the first name leaves no surname before it, so the
  // whole name stands for the surname.
  if (at == std::string_view::npos || at == 0) return std::string(trimmed(full_name));
  // With "ROSSI MARIO" and "MARIO" the match is at 6, and taking 5 characters drops the blank
  // before it and leaves "ROSSI". The test for 0 above also keeps at - 1 from wrapping round to a
  // huge length.
  return std::string(full_name.substr(0, at - 1));
}

// The birth date "dd/mm/yy"; empty when the field holds no date, which the
// program refuses.
std::string short_date(const brenvox::controls::FormValue& value) {
  // A date value passes through as it is, and a text is first read as a displayed date. An
  // unreadable text leaves the optional empty, and any other kind of value fails the kind test
  // below.
  std::optional<brenvox::controls::FormValue> as_date = value;
  if (value.kind() == brenvox::controls::ValueKind::Text)
    as_date = brenvox::controls::date_from_display_text(value.as_text());
  if (!as_date || as_date->kind() != brenvox::controls::ValueKind::Date) return {};
  const brenvox::controls::DateParts date = as_date->as_date_parts();
  char text[16];
  // Day, month and year are padded to two digits, so 5 March 1987 gives "05/03/87".
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", date.day, date.month, date.year % 100);
  return text;
}

}  // namespace

std::string fiscal_code_command_line(const CustomerForm& form) {
  const std::string& first_name = form.Fendrix1(customer_field::kFirstName).input();
  return surname_of(form.Fendrix1(customer_field::kFullName).input(), first_name) + "," + first_name + "," +
         short_date(form.Fendrix1(customer_field::kBirthDate).valore()) + "," +
         form.Fendrix1(customer_field::kSex).input() + "," +
         std::string(trimmed(form.Fendrix1(customer_field::kBirthPlace).valdecod()));
}

void fill_fiscal_code(CustomerForm& form) {
  // Both names are tested before the clipboard is touched, so a return here changes neither the
  // clipboard nor the field.
  if (trimmed(form.Fendrix1(customer_field::kFullName).input()).empty() ||
      trimmed(form.Fendrix1(customer_field::kFirstName).input()).empty())
    return;
  brenvox::Clipboard& clipboard = form.app().clipboard();
  // Emptied before the start so that whatever is read afterwards was put there by the program and
  // is not an older text of the user's.
  clipboard.clear();
  brenvox::forms::ProgramStart start;
  const std::string program = form.services().site.installation_folder + "/" + kFiscalCodeProgram;
  start.arguments = {program, fiscal_code_command_line(form)};
  start.mode = brenvox::forms::WindowMode::hidden;
  // The clipboard is read right after the start call, so the call has to last until the program
  // has ended; without the wait the code would not be there yet.
  start.wait = true;
  if (!form.app().services().starter->start(start)) {
    records::tell(form.app(), kFiscalCodeProgramMissing + program);
    return;
  }
  form.Fendrix1(customer_field::kFiscalCode).set_input(clipboard.get_text().value_or(""));
}

}  // namespace tavrel::customers
