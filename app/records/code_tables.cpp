// The code tables' rules (see code_tables.h).
#include "app/records/code_tables.h"

#include <algorithm>
#include <optional>

#include "app/database/code_keys.h"
#include "app/records/data_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::records {

namespace {

// The one number a "select count(*) ..." answers; nothing when it failed.
std::optional<long long> read_count(brenvox::corvinde::QueryControl& control, const std::string& select) {
  control.TestoDal = select;
  // An error, or any answer other than one row, gives nothing rather than 0, so that callers can
  // tell a failed count from a code that no row holds.
  if (control.Send() != 0 || control.ExecR() != 1) return std::nullopt;
  const auto n = brenvox::controls::to_number(control.Dati(0, 1));
  if (!n) return std::nullopt;
  return static_cast<long long>(*n);
}

std::string trimmed_code(std::string text) {
  // Trailing blanks go first. On a text of blanks alone the search gives npos, and npos + 1 wraps
  // to 0, so the whole text is erased and the next line has nothing left to cut.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

}  // namespace

bool refuse_taken_code(DataForm& form) {
  const ModuleState& state = form.state();
  const int k = state.KeyFields[0];
  // False lets the insert go on: without a key field or a query control there is nothing to check.
  if (k < 0 || !state.Corvinde1) return false;
  const brenvox::fendrix::InputField& field = form.Fendrix1(k);
  const schema::CodeKey* key = schema::find_code_key(field.nome());
  if (!key || brenvox::controls::is_blank_value(field.valore()) || field.ricerca().empty()) return false;
  // The condition the insert takes its value from, so both read one code.
  const auto taken = read_count(*state.Corvinde1, "select count(*) from " + std::string(key->table) + " where " +
                                                      like_as_equals(field.ricerca()) + ";");
  // Only a count that was read and is 0 lets the insert through; a failed count refuses it too,
  // with its own message.
  if (taken && *taken == 0) return false;
  tell(form.app(),
       taken ? "Il codice " + trimmed_code(field.text()) + " esiste gi\xE0: il record non \xE8 stato inserito."
             : std::string("Impossibile verificare il codice: il record non \xE8 stato inserito."));
  return true;
}

bool refuse_code_in_use(brenvox::forms::Application& app, brenvox::corvinde::QueryControl& control,
                        std::string_view key_column, std::string_view code) {
  const schema::CodeKey* key = schema::find_code_key(key_column);
  const std::string number = trimmed_code(std::string(code));
  // The code goes into the SQL below without quotes, so only digits may pass: "12 " is trimmed to
  // "12" and checked, while "A12" or "-5" returns false before any query is sent.
  if (!key || number.empty() || !std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  std::string users;
  for (const schema::CodeUse& use : key->uses) {
    const auto n = read_count(control, "select count(*) from " + std::string(use.table) + " where " +
                                           std::string(use.column) + " = " + number + ";");
    // One failed count refuses the delete at once, even when the earlier tables held no use of the
    // code, because the answer would be incomplete.
    if (!n) {
      tell(app, "Impossibile verificare se il codice " + number + " \xE8 in uso: non viene cancellato.");
      return true;
    }
    // Tables without a match add nothing, so an empty list after the loop means the code is free.
    // Counts of 3 and 2 read as "3 ..., 2 ...", each followed by its table's description.
    if (*n > 0) users += (users.empty() ? "" : ", ") + std::to_string(*n) + " " + std::string(use.what);
  }
  if (users.empty()) return false;
  tell(app, "Il codice " + number + " non si pu\xF2 cancellare: \xE8 usato da " + users + ".");
  return true;
}

}  // namespace tavrel::records
