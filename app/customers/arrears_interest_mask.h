// The arrears-interest mask (MaskFint, "Elaborazione interessi di mora e
// generazione fattura"): charges the customer open on the customer form
// the interest of its late bills. A period in the company's range of
// interest-invoice periods issues an invoice of the interest at once
// (CalcMora, a postal-charge row, Ciclo for this one customer); any other
// period only leaves the interest for that period's ordinary bill run.
// Each statement runs at once and is checked: a failure is shown and the
// run stops with the mask open. While it is open the mask is the
// CallerForm and keeps the query control's Tipo at 1.
#pragma once

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace tavrel::customers {

class ArrearsInterestMask : public records::DataForm {
 public:
  ArrearsInterestMask(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // The run; it ends with the customer read again and the mask closed,
  // unless a field is missing or a statement fails.
  void SubPrint() override;

 protected:
  void on_load() override;
  void on_activate() override;
  void on_unload(bool& cancel) override;

 private:
  CustomerServices& services_;
};

// The mask's shipped definition.
const brenvox::forms::ShippedForm& arrears_interest_mask_definition();

}  // namespace tavrel::customers
