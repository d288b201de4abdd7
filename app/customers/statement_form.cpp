// The account statement form (see statement_form.h).
#include "app/customers/shipped_forms.h"
#include "app/customers/statement_form.h"

#include <ctime>
#include <string>

#include "app/forms/help_line.h"
#include "controls/common/decimal_number.h"
#include "app/printing/statement_grid.h"
#include "app/records/checked_statement.h"
#include "app/records/detail_grids.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "controls/common/dal_literals.h"
#include "controls/common/form_value.h"
#include "controls/common/grid_copy.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::FormValue;
using brenvox::controls::Decimal;
using tavrel::master_data::toolbar_item::kPrint;

// Shows a computed statement in a grid, prints it, and starts an installment plan from its totals
// row. The opener raises Sincro, so the first activation loads the grid from the query control's
// result, while later ones go through the ordinary DataForm activation. The plan button combines
// the form's fields with the last grid row into a Rate call, runs it on the shared query control
// and opens the plan window if it succeeds.
constexpr int kStatementPrintImage = 4;
constexpr const char* kStatementTooltip = "Stampa estratto conto";
constexpr const char* kPlanTooltip = "Stampa piano rateizzazione";

namespace plan_field {
constexpr int kScheme = 1, kInstallments = 2, kStartDate = 3;
}
// The statement grid's columns read for the plan.
namespace column {
// These indexes must follow the column order of the rows the first fill loads; the totals row is
// read with the same ones.
constexpr int kAmount = 3, kInterest = 4, kArrearsCode = 8, kVatCode = 9, kTaxableInterest = 10;
}


std::string whole_argument(long value) { return brenvox::controls::plain_number_text(double(value)); }

// Rounds the parsed cell to a whole number; when rounding yields no value the result is 0, and
// that 0 goes into the call.
long whole_cell(const brenvox::forms::Grid& grid, int row, int col) {
  std::string text = grid.cell(row, col);
  return long(brenvox::controls::round_to_long(brenvox::controls::parse_italian_number(text)).value_or(0));
}

// Money goes through Decimal instead of whole_cell, which would round the cents away.
Decimal amount_cell(const brenvox::forms::Grid& grid, int row, int col) {
  return brenvox::controls::decimal_of(FormValue::text(grid.cell(row, col)));
}

// A field without a numeric value counts as 0 and so fails the test, just as zero and negative
// numbers do.
bool statement_above_zero(const brenvox::fendrix::InputField& f) {
  return brenvox::controls::to_number(f.valore()).value_or(0) > 0;
}

}  // namespace

StatementForm::StatementForm(brenvox::forms::Application& app, records::ModuleState& state,
                             CustomerServices& services)
    : DataForm(app, shipped_form("Estratto"), state), services_(services) {
  tavrel::master_data::show_tooltips_on_help_line(Fendrix1(), services_.bars);
  brenvox::forms::Grid& grid = Grid1(0);
  grid.on_key_down = [&grid](int& key, int shift) {
    brenvox::controls::grid_key_down_copy(grid, key, shift, grid.form().app().clipboard());
  };
  get<brenvox::forms::CommandButton>("Command1").on_click = [this] { start_installment_plan(); };
}

// The print key is set on every activation, before the branch, because the bars are shared and
// starting a plan changes the key's tooltip.
void StatementForm::on_activate() {
  master_data::show_print_key(services_.bars, kStatementPrintImage, kStatementTooltip);
  if (!Sincro) {
    DataForm::on_activate();
    return;
  }
  // Later activations find another result in the query control (a lookup,
  // another window's search): the rows of this first fill stay.
  Sincro = false;
  // Sincro is already false here, so an activation raised during the fill would take the branch
  // above and not load the rows twice.
  records::OpenForm(*this, true, "");
  records::LoadDetailGrids(*this, true, true);
}

void StatementForm::SubPrint() { printing::PrintStatementGrid(app(), services_.site, *this); }

// Rate(scheme, total due, day, month, year, installments, arrears code,
// VAT code, taxable interest) from the totals row.
void StatementForm::start_installment_plan() {
  const FormValue start = Fendrix1(plan_field::kStartDate).valore();
  state().CallerForm = this;
  // Zero, negative or missing installments or scheme end the method quietly, before anything is
  // sent.
  if (!statement_above_zero(Fendrix1(plan_field::kInstallments)) ||
      !statement_above_zero(Fendrix1(plan_field::kScheme)))
    return;
  const auto scheme = brenvox::controls::dal_number_literal(Fendrix1(plan_field::kScheme).input());
  const auto installments = brenvox::controls::dal_number_literal(Fendrix1(plan_field::kInstallments).input());
  if (!scheme || !installments) return;

  const brenvox::forms::Grid& grid = Grid1(0);
  // The totals are the grid's last row: with 7 rows they sit at index 6.
  const int totals = grid.rows() - 1;
  const Decimal interest = amount_cell(grid, totals, column::kInterest);
  // The sum to spread over the installments includes the interest: 100 of amount and 2.50 of
  // interest give 102.50.
  const Decimal due = amount_cell(grid, totals, column::kAmount) + interest;

  int day = 0, month = 0, year = 0;
  // Without a start date the plan starts today by the application's clock. The tm fields count
  // months from 0 and years from 1900, so 11 and 126 become December 2026.
  if (start.kind() == brenvox::controls::ValueKind::Date) {
    const brenvox::controls::DateParts parts = start.as_date_parts();
    day = parts.day, month = parts.month, year = parts.year;
  } else {
    const std::tm now = app().clock().local_now();
    day = now.tm_mday, month = now.tm_mon + 1, year = now.tm_year + 1900;
  }

  // The date travels as three whole numbers, so 1 March 2026 is sent as 1, 3 and 2026.
  std::string call = "$cursor=Rate(" + *scheme + "," + brenvox::controls::zero_led_text(due);
  call += "," + whole_argument(day) + "," + whole_argument(month) + "," + whole_argument(year);
  call += "," + *installments + "," + whole_argument(whole_cell(grid, totals, column::kArrearsCode)) + "," +
          whole_argument(whole_cell(grid, totals, column::kVatCode)) + "," +
          brenvox::controls::zero_led_text(amount_cell(grid, totals, column::kTaxableInterest)) + ");";

  brenvox::corvinde::QueryControl& control = *state().Corvinde1;
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  // A plan that was not computed shows no other rows as this one's; the
  // user hears why.
  const bool computed = records::run_and_read(control, call);
  // The mode is restored before the result is checked, so a failed plan also leaves the shared
  // control interactive.
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  if (!computed) return;

  // This tooltip lasts on this form only until its next activation, which puts the statement's own
  // back.
  services_.bars.set_button_tooltip(kPrint, kPlanTooltip);
  if (auto plan = records::make_window_or_tell(app(), state(), kInstallmentPlanName)) app().show(*plan);
}

std::shared_ptr<StatementForm> open_statement_form(brenvox::forms::Application& app, records::ModuleState& state,
                                                   CustomerServices& services, const std::string& caption) {
  auto form = app.create<StatementForm>(state, services);
  // This must come before show: an activation that finds the flag false skips the fill.
  form->Sincro = true;
  form->set_caption(caption);
  app.show(*form);
  return form;
}

const brenvox::forms::ShippedForm& statement_form_definition() { return shipped_form("Estratto"); }

}  // namespace tavrel::customers
