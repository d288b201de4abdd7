// The arrears-interest mask (see arrears_interest_mask.h).
#include "app/customers/arrears_interest_mask.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/customers/customer_indexes.h"
#include "app/customers/shipped_forms.h"
#include "app/forms/help_line.h"
#include "app/records/checked_statement.h"
#include "app/records/field_values.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "app/records/save_record.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

// Charges one customer late-payment interest by building DAL statements as text and sending them
// through the query control shared in ModuleState. SubPrint checks the fields, gathers them into a
// RunValues and hands that to the small builders for CalcMora, the mov__ror insert and Ciclo. The
// typed period picks the route: outside the company's range only CalcMora runs, inside it the next
// period is worked out and a bill run may follow. Activation puts the control in batch mode, and
// unloading puts it back to interactive.
constexpr const char* kCaption = "Elaborazione interessi di mora  e generazione fattura ";
constexpr int kStartImage = 26;
constexpr const char* kStartTooltip = "Avvia l'elaborazione/generazione interessi di mora";
constexpr const char* kAllPeriodsUsed =
    "Raggiunto il limite massimo periodi:Impossibile generare la mora e la fattura degli interessi";
constexpr const char* kNoArrears = "Nessuna mora generata";
constexpr const char* kFirstDueDate = "01011991";
constexpr const char* kPostalChargeKind = "M";

// The mask's fields.
namespace field {
// Positions in Fendrix1, which must agree with the field indexes of the shipped MaskFint
// definition.
inline constexpr int kPeriod = 0;
inline constexpr int kYear = 1;
inline constexpr int kDueFrom = 2;
inline constexpr int kSeries = 4;
inline constexpr int kPostalItem = 6;
inline constexpr int kPostalVat = 7;
inline constexpr int kPostalAmount = 8;
inline constexpr int kArrearsRule = 9;
// The fields whose values join the statements as numbers.
inline constexpr int kNumbers[] = {kPeriod, kYear, kPostalItem, kPostalVat, kPostalAmount, kArrearsRule};
}  // namespace field

using brenvox::controls::is_blank_value;
using brenvox::fendrix::InputField;

// A number field as it joins a statement: empty when blank, nullopt when
// its text is no number.
std::optional<std::string> number_text(const InputField& f) {
  // Blank is tested first so that an optional field left empty passes as an empty string, while
  // nullopt is kept for text that cannot be read as a number.
  if (is_blank_value(f.valore())) return std::string();
  return brenvox::controls::dal_number_literal(f.input());
}

// What one run writes into its statements, each value in DAL form.
struct RunValues {
  std::string customer_id, year, due_from, valid_from, rule, series;
  std::string postal_item, postal_amount, postal_vat;
  bool postal_charge = false;
};

// The two adjacent commas leave one argument empty on purpose of position: the values after it
// must keep their places. A blank rule likewise leaves the last place empty. The dates are only
// wrapped in quotes here, so they must arrive in DAL form.
std::string arrears_call(long period, const RunValues& v) {
  return "CalcMora(" + std::to_string(period) + "," + v.year + ",'" + v.due_from + "',,'" + v.valid_from + "',0," +
         v.customer_id + "," + v.rule + ");";
}

// The row carries the same customer, period and year that SubPrint looks for in mov__ror, with a
// fixed quantity of 1.
std::string postal_charge_row(long period, const RunValues& v) {
  return "insert mov__ror (morute,morper,morann,morcod,morimp,moriva,mortip,morqta) values (" + v.customer_id + "," +
         std::to_string(period) + "," + v.year + "," + v.postal_item + "," + v.postal_amount + "," + v.postal_vat +
         ",'" + kPostalChargeKind + "',1);";
}

// One customer's bill run: its id negated.
std::string bill_run_call(long period, const RunValues& v, int operator_code, const std::string& user,
                          const std::string& today) {
  // For operator 3, customer 42, period 93 and year 2024 the text starts "Ciclo(3,-42,93,2024,".
  // The series and user are free text and so go through quoted_text_literal.
  return "Ciclo(" + std::to_string(operator_code) + ",-" + v.customer_id + "," + std::to_string(period) + "," +
         v.year + "," + brenvox::controls::quoted_text_literal(v.series) + "," +
         brenvox::controls::quoted_text_literal(user) + ",'" + today + "',0,,$false,3,);";
}

// Sends and reads a query; nullopt, with the engine's error shown, when it
// failed.
std::optional<std::int32_t> rows_of(brenvox::corvinde::QueryControl& control, const std::string& query) {
  // Zero rows is a valid answer and is returned as 0; only a non-zero Send or a negative ExecR
  // gives nullopt, so callers must test the optional before the count.
  control.TestoDal = query;
  if (control.Send() == 0) {
    const std::int32_t rows = control.ExecR();
    if (rows >= 0) return rows;
  }
  control.ShowUnshownError();
  return std::nullopt;
}

}  // namespace

// The services are held by reference and must outlive the mask.
ArrearsInterestMask::ArrearsInterestMask(brenvox::forms::Application& app, records::ModuleState& state,
                                         CustomerServices& services)
    : DataForm(app, shipped_form("MaskFint"), state), services_(services) {
  tavrel::master_data::show_tooltips_on_help_line(Fendrix1(), services_.bars);
}

void ArrearsInterestMask::on_load() {
  master_data::show_print_key(services_.bars, kStartImage, kStartTooltip);
  state().CallerForm = this;
}

// Runs at every activation, so period, series, year and first due date go back to their defaults
// over anything typed before. The print key is set again because other forms, such as BillViewer,
// put their own picture on the same bars.
void ArrearsInterestMask::on_activate() {
  master_data::show_print_key(services_.bars, kStartImage, kStartTooltip);
  set_caption(kCaption);
  state().Corvinde1->Tipo = brenvox::corvinde::tipo::kBatch;
  DataForm::on_activate();
  const std::tm now = app().clock().local_now();
  Fendrix1(field::kPeriod).set_input(std::to_string(state().CompanyRecord.cod01));
  Fendrix1(field::kSeries).set_input(state().CompanyRecord.alfa04);
  Fendrix1(field::kYear).set_input(std::to_string(now.tm_year + 1900));
  Fendrix1(field::kDueFrom).set_input(kFirstDueDate);
  Fendrix1(field::kYear).set_focus();
}

// SubPrint's exits that call unload restore the interactive mode through here; its early returns
// leave the mask open and the control still in batch mode.
void ArrearsInterestMask::on_unload(bool& cancel) {
  DataForm::on_unload(cancel);
  state().Corvinde1->Tipo = brenvox::corvinde::tipo::kInteractive;
}

void ArrearsInterestMask::SubPrint() {
  // A blank period has no route to take, and a text that is no number has
  // no place in a statement: both are refused as missing.
  for (InputField* f : Fendrix1()) {
    const bool missing = (f->obbligatorio() || f->index() == field::kPeriod) && is_blank_value(f->valore());
    const bool number = std::find(std::begin(field::kNumbers), std::end(field::kNumbers), f->index()) !=
                        std::end(field::kNumbers);
    // The first field refused ends the run before any statement has been sent.
    if (missing || (number && !number_text(*f))) {
      records::tell_missing(app(), *f);
      return;
    }
  }
  auto* customer = dynamic_cast<records::DataForm*>(state().OpenCustomerForm);
  if (customer == nullptr) return;
  const std::optional<std::string> customer_id =
      brenvox::controls::dal_number_literal(customer->Fendrix1(customer_field::kCustomerId).input());
  if (!customer_id) return;

  RunValues v;
  v.customer_id = *customer_id;
  // The dereferences of number_text rely on the loop above, which has turned away nullopt for the
  // fields in kNumbers. A field read this way must be in that list.
  v.year = *number_text(Fendrix1(field::kYear));
  v.due_from = records::dal_date(Fendrix1(field::kDueFrom));
  v.valid_from = records::dal_date(customer->Fendrix1(customer_field::kValidFrom));
  v.rule = *number_text(Fendrix1(field::kArrearsRule));
  v.series = Fendrix1(field::kSeries).input();
  v.postal_item = *number_text(Fendrix1(field::kPostalItem));
  v.postal_amount = *number_text(Fendrix1(field::kPostalAmount));
  v.postal_vat = *number_text(Fendrix1(field::kPostalVat));
  // A blank or zero item means no postal charge: item 15 gives true, an empty field counts as 0
  // and gives false.
  v.postal_charge = brenvox::controls::to_number(Fendrix1(field::kPostalItem).valore()).value_or(0) > 0;

  brenvox::corvinde::QueryControl& control = *state().Corvinde1;
  const records::CompanyFields& company = state().CompanyRecord;
  const long chosen = std::lround(brenvox::controls::to_number(Fendrix1(field::kPeriod).valore()).value_or(0));

  // With a range of 90 to 99, period 89 takes the first route and 90 to 99 the second. On the
  // second route the typed period only chooses the route; the one billed is worked out from the
  // customer's bills.
  if (chosen < company.cod01 || chosen > company.cod02) {
    // The next-invoice route: the period's ordinary bill run bills the interest.
    if (!records::run_checked(control, arrears_call(chosen, v))) return;
  } else {
    const std::optional<std::int32_t> found =
        rows_of(control, "select max (bl_mese)  from testboll where bl_anno==" + v.year +
                             " and bl_mese>=" + std::to_string(company.cod01) + " and bl_mese <=" +
                             std::to_string(company.cod02) + "and blidute==" + v.customer_id + ";");
    if (!found) return;
    // A result that is blank or no number counts as 0, meaning no bill yet in the range for that
    // year.
    const long last =
        *found == 1 ? std::lround(brenvox::controls::to_number(control.Dati(0, 1)).value_or(0)) : 0;
    if (last == company.cod02) {
      records::tell(app(), kAllPeriodsUsed);
      state().ActiveDataForm = this;
      unload();
      return;
    }
    // With a range of 90 to 99, no earlier bill gives 90 and a last bill in 92 gives 93. A last
    // bill in 99 has already ended the run above, so the result stays within the range.
    const long period = last == 0 ? company.cod01 : last + 1;
    if (!records::run_checked(control, arrears_call(period, v))) return;
    const std::optional<std::int32_t> waiting =
        rows_of(control, "select * from mov__ror where morper=" + std::to_string(period) + " and morann =" + v.year +
                             " and morute==" + v.customer_id + ";");
    if (!waiting) return;
    // CalcMora must have run before this count, since its rows for the customer decide whether
    // there is anything to invoice. With none, no postal charge is added and no bill run starts.
    if (*waiting >= 1) {
      std::vector<std::string> invoicing;
      // The charge row goes in ahead of Ciclo, so that the bill run finds it waiting.
      if (v.postal_charge) invoicing.push_back(postal_charge_row(period, v));
      const std::tm now = app().clock().local_now();
      invoicing.push_back(bill_run_call(period, v, state().OperatorCode, control.User,
                                        brenvox::controls::date_to_dal(now.tm_mday, now.tm_mon + 1,
                                                                       now.tm_year + 1900)));
      // The postal charge and the bill that carries it go together: a
      // failed run leaves no charge waiting.
      if (!records::run_checked_together(control, invoicing)) return;
    } else {
      records::tell(app(), kNoArrears);
    }
  }

  // The customer form is made the active one while it is reopened and read again, then the mask
  // takes that place back before it unloads. Both routes end here, including the case where no
  // interest was found.
  state().ActiveDataForm = customer;
  records::OpenForm(*customer, false, state().CustomerSortString);
  records::RefreshRecord(*customer);
  state().ActiveDataForm = this;
  unload();
}

const brenvox::forms::ShippedForm& arrears_interest_mask_definition() { return shipped_form("MaskFint"); }

}  // namespace tavrel::customers
