// OpenForm and ClearForm (see open_form.h).
#include "app/records/open_form.h"

#include "app/records/data_form.h"
#include "app/records/detail_grids.h"
#include "app/records/form_tag.h"
#include "platform/forms/application.h"

namespace tavrel::records {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

namespace {

// An operator with code 1 or less may edit read-only fields.
void unlock_for_operator(InputField& field, const ModuleState& state) {
  if (field.perc_stat() >= perc_stat::kReadOnly && state.OperatorCode <= 1)
    field.set_perc_stat(field.perc_stat() - perc_stat::kReadOnly);
}

void apply_sort_letter(InputField& field, std::string_view sort_string, std::size_t position) {
  if (sort_string.size() > position) field.set_ordinamento(std::string(1, sort_string[position]));
}

// The column title of a field's Tag: a leading "+" (sum) or "=" (last value)
// is a mark, not part of the title.
std::string column_title(const std::string& tag) {
  return !tag.empty() && (tag[0] == '+' || tag[0] == '=') ? tag.substr(1) : tag;
}

void lay_out_grid(DataForm& form, ModuleState& state, int j, int first, std::string_view sort_string) {
  const int columns = state.GridColumnCount[std::size_t(j)];
  auto& key_columns = state.DetailKeyColumns[std::size_t(j)];
  key_columns = -1;
  forms::Grid& grid = form.Grid1(j);
  grid.set_cols(columns);
  grid.set_row(0);
  const std::size_t masters = form.Fendrix1().size();
  for (int k = first; k < first + columns; ++k) {
    InputField& field = form.Fendrix2(k);
    const int x = k - first;
    unlock_for_operator(field, state);
    if (field.perc_stat() % 10 == perc_stat::kRowKeyUnits)
      key_columns = key_columns == -1 ? std::int16_t(k) : std::int16_t(key_columns + 100 * (k + 1));
    grid.set_col_width(x, field.bounds().width);
    grid.set_col_alignment(x, field.tag().starts_with('+') ? forms::Alignment::right : forms::Alignment::left);
    grid.set_cell(0, x, column_title(field.tag()));
    apply_sort_letter(field, sort_string, masters + std::size_t(k));
  }
}

// Empties a field as a new record wants it; a mandatory field must not
// complain while it is emptied.
void empty_field(InputField& field) {
  const bool mandatory = field.obbligatorio();
  field.set_obbligatorio(false);
  field.set_valore(FormValue());
  field.set_input("");
  field.set_valdecod("");
  field.set_obbligatorio(mandatory);
  if (field.perc_stat() >= perc_stat::kReadOnly) field.set_perc_stat(field.perc_stat() - perc_stat::kUnlockedForNewRecord);
}

}  // namespace

void OpenForm(DataForm& form, bool clear, std::string_view sort_string) {
  ModuleState& state = form.state();
  state.ActiveDataForm = &form;
  const FormTag tag = parse_form_tag(form.tag());
  state.KeyFields = tag.key_fields;
  state.ValidityFields = tag.validity_fields;
  state.ValidityPresent = tag.validity_present;
  state.GridCount = tag.grid_count;
  for (std::size_t i = 0; i < form.Fendrix1().size(); ++i) {
    InputField& field = *form.Fendrix1()[i];
    apply_sort_letter(field, sort_string, i);
    unlock_for_operator(field, state);
  }
  int total = 0;
  for (int j = 0; j < state.GridCount && j < kMaxGrids; ++j) {
    state.GridColumnCount[std::size_t(j)] = tag.column_counts[std::size_t(j)];
    lay_out_grid(form, state, j, total, sort_string);
    total += tag.column_counts[std::size_t(j)];
  }
  if (clear) ClearForm(form);
  state.RecordMode = form.record_mode();
  form.app().show(form);
}

void ClearForm(DataForm& form) {
  ModuleState& state = form.state();
  state.RecordMode = record_mode::kNew;
  form.set_record_mode(record_mode::kNew);
  for (InputField* field : form.Fendrix1()) empty_field(*field);
  if (state.GridCount >= 1)
    for (InputField* field : form.Fendrix2()) empty_field(*field);
  for (int j = 0; j < state.GridCount; ++j) empty_detail_grid(form.Grid1(j), state.GridColumnCount[std::size_t(j)]);
  state.SelectedRowId = 0;
  // A new record was saved by no one yet: who saved the one shown before
  // and when must not stand under it.
  if (forms::Label* user = form.User()) user->set_caption("");
  if (forms::Label* when = form.datagg()) when->set_caption("");
  form.after_clear();
}

}  // namespace tavrel::records
