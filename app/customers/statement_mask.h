// The account statement mask (MaskEstr, "Calcola estratto conto"): the two
// options of a statement of the customer open on the customer form (whether
// its credit is considered, which arrears rule applies). Its main action
// has CalcEstr compute the statement, opens the statement form on the rows
// and closes the mask. While it is open it is the CallerForm.
#pragma once

#include <memory>

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace tavrel::customers {

class StatementMask : public records::DataForm {
 public:
  StatementMask(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // Computes the statement and opens it; a blank mandatory field, a missing
  // customer form or a failed computation leave the mask open.
  void SubPrint() override;

 protected:
  void on_load() override;
  void on_activate() override;
  void on_unload(bool& cancel) override;

 private:
  CustomerServices& services_;
};

// The mask's shipped definition.
const brenvox::forms::ShippedForm& statement_mask_definition();

}  // namespace tavrel::customers
