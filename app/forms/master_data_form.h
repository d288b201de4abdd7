// A master-data form: a data form whose own behaviour is the template's,
// with the variant its row of the form table gives. It switches the main
// toolbar when it loads, activates (then hands itself to OpenForm, so the
// module state describes it), deactivates and unloads; shows the focused
// field's help line in the status bar; decodes a typed code when a field
// asks; proposes the next free code on a double-click of its empty code
// field; and on Cut deletes the loaded record by its code, or the records
// its typed conditions select. A header-detail form adds its own buttons
// and detail-row handlers (header_detail.h).
#pragma once

#include "app/forms/main_window_bars.h"
#include "app/forms/master_form_table.h"
#include "app/records/data_form.h"

namespace tavrel::master_data {

class MasterDataForm : public records::DataForm {
 public:
  MasterDataForm(brenvox::forms::Application& app, const MasterForm& table_row, records::ModuleState& state,
                 MainWindowBars& bars);

  const MasterForm& table_row() const { return table_row_; }

  // Delete by code or by search where the form table gives one; nothing
  // elsewhere.
  void SubCut() override;

 protected:
  void on_load() override;
  void on_activate() override;
  void on_deactivate() override;
  void on_unload(bool& cancel) override;

  // For the forms whose toolbar states are their own.
  MainWindowBars& bars() const { return bars_; }

 private:
  void switch_toolbar(FormMoment moment);
  void propose_next_code(InputField& field);
  void delete_by_search();
  void delete_loaded_record(const DeleteByCode& rule);

  const MasterForm& table_row_;
  MainWindowBars& bars_;
};

// Registers a maker for every master-data form in `state.data_form_makers`;
// the forms they make switch `bars`, which must outlive them.
void add_master_form_makers(records::ModuleState& state, MainWindowBars& bars);

}  // namespace tavrel::master_data
