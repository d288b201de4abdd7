// The installment-plan form (Rateizzazione): one grid with an installment
// plan of the customer open in the customer form, filled once from the
// query control's current result that its opener left. In plan mode (a
// caller form registered in CallerForm: the statement form, whose first
// grid's column 7 holds the bills the plan replaces) its button "Genera
// Rate" hands the plan to GeneraRate, has the customer record read again
// and closes. In view mode (opened from the bills grid after RicRate) the
// columns list installment documents and the button is hidden.
#pragma once

#include <memory>

#include "app/customers/customer_services.h"
#include "app/records/data_form.h"

namespace brenvox::forms {
class CommandButton;
}

namespace tavrel::customers {

class InstallmentPlanForm : public records::DataForm {
 public:
  InstallmentPlanForm(brenvox::forms::Application& app, records::ModuleState& state, CustomerServices& services);

  // Prints what the grid shows.
  void SubPrint() override;
  void SubCut() override {}

  // "Genera Rate": prints the plan, asks, stores it, re-reads the customer
  // and closes.
  void generate();

 protected:
  void on_load() override;
  void on_activate() override;

 private:
  // Sends the replaced bills and the plan to GeneraRate. It stops at the
  // first step that fails (the query control has shown the engine's
  // error): a plan with rows missing must not be stored.
  void hand_over_plan();

  CustomerServices& services_;
  brenvox::forms::CommandButton& Command1_;
  // The grid keeps the rows of its first fill: a later activation finds the
  // current result of whatever ran since, no longer the plan.
  bool filled_ = false;
};


// Makes and loads the form, in plan mode when state.CallerForm holds a form.
std::shared_ptr<InstallmentPlanForm> make_installment_plan_form(brenvox::forms::Application& app,
                                                                records::ModuleState& state,
                                                                CustomerServices& services);

// The form's shipped definition.
const brenvox::forms::ShippedForm& installment_plan_definition();

}  // namespace tavrel::customers
