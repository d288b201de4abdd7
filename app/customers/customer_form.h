// The customer form (Utenti, "Archivio Utenti"): one supply position of the
// customer register with its seven detail grids, run by the record-form
// engine from its definition (definitions/utenti.form). Its field indexes
// are read by the masks and prints that work on the open customer, which
// find the form through the module state's OpenCustomerForm while it is
// open.
#pragma once

#include <memory>

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace tavrel::customers {

class CustomerForm : public records::DataForm {
 public:
  CustomerForm(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  CustomerServices& services() const { return services_; }

  // The delete command of the main toolbar (customer_deletions.h).
  void SubCut() override;
  // The charges' VAT and totals, after every load (customer_fields.h).
  void Ricalcola();
  // The shown grids split the grid area between them, in index order.
  void detail_grid_toggled() override;

  // A cleared form hides its alarm notes; a load recalculates and starts
  // the notes afresh for the detail rows' alarm lines; a new version asks
  // whether its credit starts from nothing.
  void after_clear() override;
  void after_load() override;
  AfterDuplicate on_duplicate() override;
  // A new reading or event row names the logged-in operator; a reading
  // without a meter serial takes the customer's.
  void row_editor_ready(int g, int column, InputField& editor) override;

 protected:
  void on_load() override;
  void on_resize() override;
  void on_activate() override;
  void on_deactivate() override;
  void on_unload(bool& cancel) override;

 private:
  CustomerServices& services_;
  // Where the detail grids stand: as the definition places them all, then
  // keeping the design's distance to the window's right and bottom edges.
  brenvox::forms::Rect grid_area_;
  const int right_margin_;
  const int bottom_margin_;
};

// The form's shipped definition.
const brenvox::forms::ShippedForm& customer_form_definition();

// Registers the makers of the customer form and of the windows it opens in
// `state.data_form_makers`; `services` must outlive the forms.
void add_customer_form_makers(records::ModuleState& state, CustomerServices& services);

}  // namespace tavrel::customers
