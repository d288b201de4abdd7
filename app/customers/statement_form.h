// The account statement form (Estratto, "Estratto Conto"): the statement
// CalcEstr computed for the statement mask, one grid row per open item and
// the totals row, its print, and the start of an installment plan on its
// totals ("Attiva Rateizzazione": Rate computes the plan, the plan form
// Rateizzazione shows it). The grid keeps the rows of its first fill, so
// the plan is always computed from the statement the form was opened on.
#pragma once

#include <memory>
#include <string>

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace tavrel::customers {

// The name the installment-plan form is opened by.
inline constexpr const char* kInstallmentPlanName = "Rateizzazione";

class StatementForm : public records::DataForm {
 public:
  StatementForm(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // Set by the opener before the form is first shown: the first activation
  // fills the grid from the query control's current result and clears it;
  // later activations leave the rows as they are.
  bool Sincro = false;

  // Prints the statement as the grid shows it.
  void SubPrint() override;

 protected:
  void on_activate() override;

 private:
  void start_installment_plan();

  CustomerServices& services_;
};

// Makes a statement form on the query control's current result, with its
// caption, and shows it.
std::shared_ptr<StatementForm> open_statement_form(brenvox::forms::Application& app, records::ModuleState& state,
                                                   CustomerServices& services, const std::string& caption);

// The form's shipped definition.
const brenvox::forms::ShippedForm& statement_form_definition();

}  // namespace tavrel::customers
