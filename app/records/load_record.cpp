// LoadRecord (see load_record.h).
#include "app/records/load_record.h"

#include <algorithm>
#include <cctype>

#include "app/records/code_lookups.h"
#include "app/records/data_form.h"
#include "app/records/detail_grids.h"
#include "app/records/detail_rows.h"
#include "app/records/field_values.h"
#include "app/records/open_form.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

namespace {


// An unbound field whose Default starts with a number mirrors the field of
// that index; -1 when it mirrors none.
int mirrored_index(const InputField& field) {
  // A Default that is empty or only spaces names no field, so it answers -1 before a number is
  // read. A negative number ends as -1 too, so the caller needs only the test for 0 or more.
  const std::string& text = field.default_text();
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return -1;
  const double index = brenvox::controls::leading_number(text);
  return index >= 0 ? int(index) : -1;
}

bool same_text_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

void LoadRecord(DataForm& form, int row, bool batch, bool alert) {
  ModuleState& state = form.state();
  const auto& fields = form.Fendrix1();
  // Counts the bound fields passed so far, which is also their column in the row. With fields
  // bound, unbound, bound, the columns read are 1 and 2, so the search must select in the order of
  // Fendrix1.
  int c = 0;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    InputField& field = *fields[i];
    // Undoes what ClearForm did for a new record: 10 becomes 100 and 11 becomes 101, so the field
    // is read-only again.
    if (field.perc_stat() > 9 && field.perc_stat() < 12)
      field.set_perc_stat(field.perc_stat() + perc_stat::kUnlockedForNewRecord);
    if (!bound_to_column(field)) {
      // Fields are filled in index order, so a mirror of a lower index takes the value this row
      // has just given it.
      const int source = mirrored_index(field);
      if (source >= 0 && std::size_t(source) < fields.size()) field.set_valore(fields[std::size_t(source)]->valore());
    } else {
      ++c;
      field.set_valore(field_value(state.ResultRows.at(row, c)));
    }
    if (state.LookupMode != 0 && !batch && state.LookupRequester != nullptr) {
      const std::string& codice = state.LookupRequester->codice();
      // The code column names its table as the design wrote it; the letter
      // case of a name means nothing to the engine.
      if (same_text_ignoring_case(codice.substr(0, codice.find(',')), field.nome()))
        state.LookupRequester->set_valore(field.valore());
    }
    if (alert && field.text().starts_with('$')) form.add_alarm_line(field.text());
  }
  state.LookupMode = 0;
  // The two columns after the last bound field hold who and when: with 5 bound fields they are 6
  // and 7.
  if (forms::Label* user = form.User()) user->set_caption(brenvox::controls::display_text(state.ResultRows.at(row, c + 1)));
  if (forms::Label* when = form.datagg()) when->set_caption(brenvox::controls::display_text(state.ResultRows.at(row, c + 2)));
  // Decoding waits for a second pass, when the master fields already hold this row's values.
  for (InputField* field : fields)
    if (field->codice().find('.') != std::string::npos) DecodeField(*field, form);
  if (!batch) form.after_load();
  if (!batch && state.GridCount > 0) {
    // Editors still open belong to the rows shown before, so they are hidden before the grids are
    // filled again.
    for (int g = 0; g < state.GridCount; ++g) HideGridEditors(form, g);
    LoadDetailGrids(form, false, alert);
  }
}

}  // namespace tavrel::records
