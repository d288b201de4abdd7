// The template handlers of the master-data forms (see master_data_form.h).
#include "app/forms/master_data_form.h"

#include "app/forms/delete_by_code.h"
#include "platform/forms/application.h"

namespace tavrel::forms {

MasterDataForm::MasterDataForm(brenvox::forms::Application& app, const MasterForm& table_row,
                               records::ModuleState& state, MainWindowBars& bars)
    : DataForm(app, table_row.definition, state), table_row_(table_row), bars_(bars) {
  for (InputField* field : Fendrix1()) {
    field->on_got_focus = [this, field] { bars_.set_help_line(field->tooltip()); };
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

void add_master_form_makers(records::ModuleState& state, MainWindowBars& bars) {
  for (const MasterForm& row : master_forms()) {
    state.data_form_makers[std::string(row.name)] = [&row, &bars](brenvox::forms::Application& app,
                                                                 records::ModuleState& state) {
      return std::shared_ptr<records::DataForm>(app.create<MasterDataForm>(row, state, bars));
    };
  }
}

}  // namespace tavrel::forms
