// The template handlers of the master-data forms (see master_data_form.h).
#include "app/forms/master_data_form.h"

#include <string>

#include "app/forms/delete_by_code.h"
#include "app/forms/header_detail.h"
#include "app/forms/help_line.h"
#include "app/forms/shipped_forms.h"
#include "app/records/code_lookups.h"
#include "app/records/code_tables.h"
#include "app/records/search_records.h"
#include "platform/forms/application.h"

namespace tavrel::master_data {

namespace {

using brenvox::controls::FormValue;

// Compares as the forms' "= Empty" does: Empty, a number 0 and the empty
// text are equal to Empty; Null is not.
bool equals_empty(const FormValue& value) { return !value.is_null() && brenvox::controls::is_blank_value(value); }

// A link's field marker ("#" and two characters, "#5 " or "#43") without
// its padding.
std::string trimmed_marker(std::string marker) {
  marker.erase(marker.find_last_not_of(' ') + 1);
  return marker;
}

}  // namespace

MasterDataForm::MasterDataForm(brenvox::forms::Application& app, const MasterForm& table_row,
                               records::ModuleState& state, MainWindowBars& bars)
    : DataForm(app, shipped_form(table_row.name), state), table_row_(table_row), bars_(bars) {
  show_tooltips_on_help_line(Fendrix1(), bars_);
  for (InputField* field : Fendrix1()) {
    // Without a handler of its own a typed code is decoded only when a
    // record is loaded.
    if (!table_row_.decodes_typed_codes) field->on_richiesta_dati = nullptr;
    if (table_row_.next_code && field->index() == table_row_.next_code->field) {
      field->on_dbl_click = [this, field] { propose_next_code(*field); };
    }
  }
  if (table_row_.header_detail) wire_detail_events(*this, *table_row_.header_detail);
}

void MasterDataForm::switch_toolbar(FormMoment moment) {
  apply_toolbar_states(bars_, moment, table_row_.duplica);
  if (table_row_.header_detail) apply_detail_buttons(bars_, moment, *table_row_.header_detail);
}

void MasterDataForm::on_load() { switch_toolbar(FormMoment::load); }

void MasterDataForm::on_activate() {
  switch_toolbar(FormMoment::activate);
  DataForm::on_activate();
}

void MasterDataForm::on_deactivate() {
  switch_toolbar(FormMoment::deactivate);
  if (table_row_.lookup_mode_end == LookupModeEnd::on_deactivate) state().LookupMode = 0;
}

void MasterDataForm::on_unload(bool& cancel) {
  switch_toolbar(FormMoment::unload);
  if (table_row_.lookup_mode_end == LookupModeEnd::on_unload) state().LookupMode = 0;
  DataForm::on_unload(cancel);
}

void MasterDataForm::SubCut() {
  if (!state().Corvinde1) return;
  if (table_row_.delete_by_search) {
    delete_by_search();
  } else if (table_row_.delete_by_code) {
    delete_loaded_record(*table_row_.delete_by_code);
  }
}

void MasterDataForm::delete_by_search() {
  set_record_mode(records::record_mode::kDeleteBySearch);
  state().RecordMode = records::record_mode::kDeleteBySearch;
  records::SearchRecords(*this, true, false);
  set_record_mode(records::record_mode::kLoaded);
  state().RecordMode = records::record_mode::kLoaded;
}

void MasterDataForm::delete_loaded_record(const DeleteByCode& rule) {
  std::string shown = Fendrix1(0).text();
  if (rule.names_validity) {
    shown += ", validit\xE0 dal " + Fendrix1(state().ValidityFields[0]).text() + " al " +
             Fendrix1(state().ValidityFields[1]).text();
  }
  // The detail grids that hang on the key lose their rows with the record.
  std::vector<std::string> detail_links;
  const std::string key_marker = "#" + std::to_string(rule.key_field);
  for (const brenvox::forms::Grid* grid : Grid1()) {
    const std::string& link = grid->tag();
    const auto marker = link.find('#');
    if (marker != std::string::npos && trimmed_marker(link.substr(marker, 3)) == key_marker)
      detail_links.push_back(link);
  }
  // A code that other rows use stays: they would point at nothing.
  const InputField& key = Fendrix1(rule.key_field);
  if (records::refuse_code_in_use(app(), *state().Corvinde1, key.nome(), key.input())) return;
  delete_by_code(app(), *state().Corvinde1, rule, shown, key.input(), detail_links);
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
      if (row.make) return row.make(app, row, state, bars);
      return std::shared_ptr<records::DataForm>(app.create<MasterDataForm>(row, state, bars));
    };
  }
}

}  // namespace tavrel::master_data
