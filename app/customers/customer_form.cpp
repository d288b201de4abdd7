// The customer form (see customer_form.h).
#include "app/customers/customer_form.h"

#include <string>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_deletions.h"
#include "app/customers/customer_fields.h"
#include "app/customers/customer_grids.h"
#include "app/customers/customer_toolbar.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

BRENVOX_SHIPPED_FORM_BYTES(kForm_utenti)

namespace {

const brenvox::forms::ShippedForm kDefinition{"utenti.form", kForm_utenti, kForm_utenti_size};

}  // namespace

CustomerForm::CustomerForm(brenvox::forms::Application& app, records::ModuleState& state,
                           CustomerServices& services)
    : DataForm(app, kDefinition, state),
      services_(services) {
  wire_customer_fields(*this);
  wire_customer_grids(*this);
  build_customer_toolbar(*this);
}

void CustomerForm::SubCut() { delete_from_customer_form(*this); }

void CustomerForm::Ricalcola() { recompute_charges(*this); }

void CustomerForm::on_load() { state().OpenCustomerForm = this; }

void CustomerForm::on_unload(bool& cancel) { DataForm::on_unload(cancel); }

const brenvox::forms::ShippedForm& customer_form_definition() { return kDefinition; }

void add_customer_form_makers(records::ModuleState& state, CustomerServices& services) {
  state.data_form_makers[records::form_name::kCustomers] = [&services](brenvox::forms::Application& app,
                                                                       records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(app.create<CustomerForm>(state, services));
  };
  // The request mask shows a procedure's result rows in a viewer it opens by name.
  state.data_form_makers[kBillViewerName] = [&services](brenvox::forms::Application& app,
                                                         records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(make_bill_viewer(app, state, services));
  };
}

}  // namespace tavrel::customers
