// The account statement mask (see statement_mask.h).
#include "app/customers/shipped_forms.h"
#include "app/customers/statement_mask.h"

#include <string>

#include "app/customers/customer_indexes.h"
#include "app/customers/statement_form.h"
#include "app/forms/help_line.h"
#include "app/records/checked_statement.h"
#include "app/records/field_values.h"
#include "app/records/record_messages.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

// Builds a CalcEstr call from the mask's options and the customer on the open customer form, then
// runs it on the shared query control. On success the statement form is opened on the resulting
// rows and the mask unloads itself; every earlier return leaves it open. Unloading puts the
// control back into interactive mode, so the successful path relies on it for that.
constexpr const char* kCaption = "Calcola estratto conto";
constexpr int kStartImage = 26;
constexpr const char* kStartTooltip = "Avvia calcolo estratto conto";
constexpr int kArrearsRule = 0;

}  // namespace

StatementMask::StatementMask(brenvox::forms::Application& app, records::ModuleState& state,
                             CustomerServices& services)
    : DataForm(app, shipped_form("MaskEstr"), state), services_(services) {
  tavrel::master_data::show_tooltips_on_help_line(Fendrix1(), services_.bars);
}

void StatementMask::on_load() {
  master_data::show_print_key(services_.bars, kStartImage, kStartTooltip);
  state().CallerForm = this;
}

// Loading has already set the print key, but other windows share the bars, so each return to the
// mask sets it again.
void StatementMask::on_activate() {
  master_data::show_print_key(services_.bars, kStartImage, kStartTooltip);
  set_caption(kCaption);
  DataForm::on_activate();
}

void StatementMask::on_unload(bool& cancel) {
  DataForm::on_unload(cancel);
  state().Corvinde1->Tipo = brenvox::corvinde::tipo::kInteractive;
}

// CalcEstr(customer, , 'day', $false, , , , , credit left out, rule).
void StatementMask::SubPrint() {
  // The first blank mandatory field ends the attempt, so the user is told of one field at a time
  // and nothing is sent.
  for (InputField* field : Fendrix1()) {
    if (records::blank_mandatory(*field)) return records::tell_missing(app(), *field);
  }
  // The cast gives null both when no customer form is open and when the form is not a DataForm.
  auto* customer = dynamic_cast<records::DataForm*>(state().OpenCustomerForm);
  if (customer == nullptr) return;

  const InputField& customer_id = customer->Fendrix1(customer_field::kCustomerId);
  const auto id = brenvox::controls::dal_number_literal(customer_id.input());
  const auto rule = brenvox::controls::dal_number_literal(Fendrix1(kArrearsRule).input());
  const bool credit_considered = get<brenvox::forms::OptionButton>("Option2").value();

  // An id with no number literal leaves its argument empty. Customer 40 gives "CalcEstr(40,,"
  // followed by the quoted day.
  std::string call = "$cursor=CalcEstr(" + (id ? *id : std::string()) + ",";
  call += ",'" + records::dal_date(customer->Fendrix1(customer_field::kSearchDate)) + "',$false,,,,,";
  // The argument says whether credit is left out, so the option is inverted: considering credit
  // sends $False.
  call += credit_considered ? "$False" : "$True";
  // A blank or unconvertible rule is sent as 0, while rule 3 ends the call with ",3);".
  call += brenvox::controls::is_blank_value(Fendrix1(kArrearsRule).valore()) || !rule ? ",0);" : "," + *rule + ");";

  brenvox::corvinde::QueryControl& control = *state().Corvinde1;
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  // A statement that was not computed shows no other rows under this
  // customer's name; the user hears why.
  if (!records::run_and_read(control, call)) {
    // The mask stays open here and on_unload does not run, so the mode has to be restored by hand.
    control.Tipo = brenvox::corvinde::tipo::kInteractive;
    return;
  }

  // The new form's first activation reads the control's current result, so no other query may run
  // on it in between.
  open_statement_form(app(), state(), services_,
                      "Estratto Conto " + customer->Fendrix1(customer_field::kCode).input() + " " +
                          customer->Fendrix1(customer_field::kFullName).text());
  state().ActiveDataForm = this;
  unload();
}

const brenvox::forms::ShippedForm& statement_mask_definition() { return shipped_form("MaskEstr"); }

}  // namespace tavrel::customers
