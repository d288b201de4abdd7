// The template handlers of the master-data forms (see master_data_form.h).
#include "app/forms/master_data_form.h"

#include "app/forms/delete_by_code.h"
#include "app/records/code_lookups.h"
#include "platform/forms/application.h"

namespace tavrel::forms {

namespace {

using brenvox::controls::FormValue;

// Compares as the forms' "= Empty" does: Empty, a number 0 and the empty
// text are equal to Empty; Null is not.
bool equals_empty(const FormValue& value) { return !value.is_null() && brenvox::controls::is_blank_value(value); }

}  // namespace

MasterDataForm::MasterDataForm(brenvox::forms::Application& app, const MasterForm& table_row,
                               records::ModuleState& state, MainWindowBars& bars)
    : DataForm(app, table_row.definition, state), table_row_(table_row), bars_(bars) {
  for (InputField* field : Fendrix1()) {
    field->on_got_focus = [this, field] { bars_.set_help_line(field->tooltip()); };
    // Without a handler of its own a typed code is decoded only when a
    // record is loaded.
    if (!table_row_.decodes_typed_codes) field->on_richiesta_dati = nullptr;
    if (table_row_.next_code && field->index() == table_row_.next_code->field) {
      field->on_dbl_click = [this, field] { propose_next_code(*field); };
    }
  }
}

void MasterDataForm::on_load() { apply_toolbar_states(bars_, FormMoment::load, table_row_.duplica); }

void MasterDataForm::on_activate() {
  apply_toolbar_states(bars_, FormMoment::activate, table_row_.duplica);
  DataForm::on_activate();
}

void MasterDataForm::on_deactivate() {
  apply_toolbar_states(bars_, FormMoment::deactivate, table_row_.duplica);
  if (table_row_.lookup_mode_end == LookupModeEnd::on_deactivate) state().LookupMode = 0;
}

void MasterDataForm::on_unload(bool& cancel) {
  apply_toolbar_states(bars_, FormMoment::unload, table_row_.duplica);
  if (table_row_.lookup_mode_end == LookupModeEnd::on_unload) state().LookupMode = 0;
  DataForm::on_unload(cancel);
}

void MasterDataForm::SubCut() {
  if (!table_row_.delete_by_code || !state().Corvinde1) return;
  const DeleteByCode& rule = *table_row_.delete_by_code;
  delete_by_code(app(), *state().Corvinde1, rule, Fendrix1(0).text(), Fendrix1(rule.key_field).input());
}

void MasterDataForm::propose_next_code(InputField& field) {
  if (!equals_empty(field.valore())) return;
  // The code goes in as a number, or as the text of one on a text column,
  // whichever way the engine delivered the largest code.
  const FormValue next = records::NextCode(state(), field.nome());
  const double number = brenvox::controls::to_number(next).value_or(0);
  if (!table_row_.next_code->as_text) {
    field.set_valore(FormValue::real(number));
  } else if (next.is_number()) {
    field.set_valore(FormValue::text(brenvox::controls::display_text(next)));
  } else {
    field.set_valore(next);
  }
  if (number > 0 && field.index() + 1 < int(Fendrix1().size())) Fendrix1(field.index() + 1).set_focus();
}

void add_master_form_makers(records::ModuleState& state, MainWindowBars& bars) {
  for (const MasterForm& row : master_forms()) {
    state.data_form_makers[std::string(row.name)] = [&row, &bars](brenvox::forms::Application& app,
                                                                 records::ModuleState& state) {
      if (row.maker) return row.maker(app, row, state, bars);
      return std::shared_ptr<records::DataForm>(app.create<MasterDataForm>(row, state, bars));
    };
  }
}

}  // namespace tavrel::forms
