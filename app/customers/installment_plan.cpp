// The installment-plan form (see installment_plan.h).
#include "app/customers/installment_plan.h"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "app/customers/customer_indexes.h"
#include "app/customers/installment_batch.h"
#include "app/customers/shipped_forms.h"
#include "app/printing/statement_grid.h"
#include "app/records/detail_grids.h"
#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "controls/common/dal_literals.h"
#include "controls/common/grid_copy.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/control.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

using brenvox::fendrix::InputField;
namespace kind = brenvox::fendrix::kind;

// \xE8 is the single byte of "è" in the Windows Latin code page. The blank after it ends the
// escape, which would otherwise take in any hexadecimal digits that follow.
constexpr const char* kConfirmGeneration =
    "Conferma la generazione delle rate ? - Attenzione il processo \xE8 irreversibile!!";
// The statement form's first grid holds the replaced bills' ids here.
constexpr int kCallerBillIdColumn = 7;

// Starts from the field's present bounds, so its position and height stay as declared and only the
// width changes.
void set_width(InputField& field, int width) {
  brenvox::forms::Rect bounds = field.bounds();
  bounds.width = width;
  field.move(bounds);
}

// A list of installment documents as RicRate returns them; no title is
// summed, so the view has no totals row.
void lay_out_view(InstallmentPlanForm& form) {
  struct Column {
    int index;
    const char* title;
    int width;  // 0 keeps the declared one
  };
  static constexpr Column kColumns[] = {
      {1, "Anno", 600},      {2, "Emissione", 1100}, {3, "Scadenza", 1100}, {4, "Importo", 1000},
      {5, "Cred-Deb.", 1000}, {6, "N. Doc.", 800},    {7, "Alfa", 400},      {8, "Pagato", 0},
      {9, "Data Pag.", 1100}, {10, "", 0},
  };
  // The index is the field's own number in Fendrix2, which starts at 1 here. Titles are set for
  // all listed fields, even the empty one of field 10, but a width of 0 skips the resize.
  for (const Column& column : kColumns) {
    InputField& field = form.Fendrix2(column.index);
    field.set_tag(column.title);
    if (column.width > 0) set_width(field, column.width);
  }
  InputField& due = form.Fendrix2(3);
  due.set_tipo(kind::kDate);
  due.set_lunghezza(8);
  due.set_decimali(0);
  form.Fendrix2(5).set_lunghezza(8);
  form.Fendrix2(5).set_decimali(2);
  form.Fendrix2(6).set_lunghezza(6);
  form.Fendrix2(7).set_tipo(kind::kText);
  form.Fendrix2(7).set_lunghezza(1);
  form.Fendrix2(8).set_lunghezza(8);
  form.Fendrix2(8).set_decimali(2);
  form.Fendrix2(9).set_tipo(kind::kDate);
  form.Fendrix2(9).set_lunghezza(8);
}

std::vector<std::string> row_cells(const brenvox::forms::Grid& grid, int row) {
  std::vector<std::string> cells;
  for (int c = 0; c < grid.cols(); ++c) cells.push_back(grid.cell(row, c));
  return cells;
}

// The "$insertrow(blp,...)" texts of the caller's bill ids; none when the
// caller has no grid.
std::vector<std::string> replaced_bill_rows(brenvox::forms::Form* caller) {
  std::vector<std::string> texts;
  // A null caller and a caller that is no data form both end up as nullptr here, so one test
  // covers them.
  auto* statement = dynamic_cast<records::DataForm*>(caller);
  if (statement == nullptr || statement->Grid1().empty()) return texts;
  const brenvox::forms::Grid& grid = statement->Grid1(0);
  // Without this test a grid of seven columns or fewer would be asked for a cell it does not have.
  if (grid.cols() <= kCallerBillIdColumn) return texts;
  // Starts below the header row. Rows whose id cell holds no number above 0 yield no text and are
  // passed over, so the result can be shorter than the grid.
  for (int r = 1; r < grid.rows(); ++r)
    if (std::optional<std::string> text = installment_batch::bill_row(grid.cell(r, kCallerBillIdColumn)))
      texts.push_back(*std::move(text));
  return texts;
}

// Sends the texts one by one and then executes them with a single ExecStatement, 0 meaning success
// in both calls. A text that fails to send ends the run before anything is executed here.
bool run_together(brenvox::corvinde::QueryControl& control, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    control.TestoDal = text;
    if (control.Send() != 0) return false;
  }
  return control.ExecStatement() == 0;
}

}  // namespace

InstallmentPlanForm::InstallmentPlanForm(brenvox::forms::Application& app, records::ModuleState& state,
                                         CustomerServices& services)
    : DataForm(app, shipped_form("Rateizzazione"), state),
      services_(services),
      Command1_(get<brenvox::forms::CommandButton>("Command1")) {
  Command1_.on_click = [this] { generate(); };
  brenvox::forms::Grid& grid = Grid1(0);
  // The handler keeps a reference to the grid, which belongs to this form, and looks the clipboard
  // up at each key press.
  grid.on_key_down = [&grid](int& key, int shift) {
    brenvox::controls::grid_key_down_copy(grid, key, shift, grid.form().app().clipboard());
  };
}

void InstallmentPlanForm::on_load() {
  // CallerForm is read at load time and decides the mode, so the opener must set or clear it
  // before the form is loaded.
  if (state().CallerForm == nullptr) {
    Command1_.set_visible(false);
    lay_out_view(*this);
  } else {
    Command1_.set_enabled(true);
  }
}

void InstallmentPlanForm::on_activate() {
  // Later activations open the form without a new fill; the rows on show are the ones generate()
  // will send.
  if (filled_) {
    records::OpenForm(*this, false, "");
    return;
  }
  records::OpenForm(*this, true, "");
  records::LoadDetailGrids(*this, true, true);
  filled_ = true;
}

void InstallmentPlanForm::SubPrint() { printing::PrintStatementGrid(app(), services_.site, *this); }

void InstallmentPlanForm::generate() {
  // Printed before the question, so the user gets the plan on paper whatever the answer is.
  SubPrint();
  app().do_events();
  brenvox::MessageBoxRequest question;
  question.text = kConfirmGeneration;
  question.title = app().title();
  question.buttons = brenvox::MsgButtons::yes_no;
  question.icon = brenvox::MsgIcon::warning;
  question.default_button = 0;
  if (app().boxes().show(question) == brenvox::MsgAnswer::yes) {
    brenvox::corvinde::QueryControl& control = *state().Corvinde1;
    // Batch mode has to cover the declarations, the rows, the call and the removals, as they all
    // work on the same session cursors. Interactive mode comes back before the customer form uses
    // the control again.
    control.Tipo = brenvox::corvinde::tipo::kBatch;
    hand_over_plan();
    // Runs even when hand_over_plan stopped early, so that the cursors do not stay declared and
    // get in the way of the next plan. Its result is not needed, since the form closes either way.
    run_together(control, installment_batch::cursor_removals());
    control.Tipo = brenvox::corvinde::tipo::kInteractive;
    // The customer form may have been closed meanwhile; then there is no record to read again and
    // only this form closes.
    if (auto* customers = dynamic_cast<records::DataForm*>(state().OpenCustomerForm)) {
      records::OpenForm(*customers, false, state().CustomerSortString);
      records::RefreshRecord(*customers);
    }
  }
  // Reached after a "no" as well, so the button closes the form in either case.
  unload();
}

void InstallmentPlanForm::hand_over_plan() {
  brenvox::corvinde::QueryControl& control = *state().Corvinde1;
  // A copy, because the bill rows are added to it while the shared list must keep only the
  // declarations. The bills follow the declarations, since their inserts need blp to exist.
  std::vector<std::string> setup = installment_batch::cursor_declarations();
  for (std::string& bill : replaced_bill_rows(state().CallerForm)) setup.push_back(std::move(bill));
  if (!run_together(control, setup)) return;
  // Row 0 is the header and the last row the totals.
  const brenvox::forms::Grid& plan = Grid1(0);
  // With a header, six installments and a totals row, rows() is 8 and r runs from 1 to 6. Each row
  // is executed by itself, so a failure leaves before the later rows and before GeneraRate.
  for (int r = 1; r < plan.rows() - 1; ++r)
    if (!run_together(control, {installment_batch::plan_row(row_cells(plan, r))})) return;
  // A customer form that has gone, or holds no customer, leaves nothing to
  // store the plan for.
  auto* customers = dynamic_cast<records::DataForm*>(state().OpenCustomerForm);
  if (customers == nullptr) return;
  const std::tm now = app().clock().local_now();
  // std::tm counts months from 0 and years from 1900, hence the two additions: month 0 and year
  // 127 stand for January 2027.
  const std::string today = brenvox::controls::date_to_dal(now.tm_mday, now.tm_mon + 1, now.tm_year + 1900);
  const std::optional<std::string> call =
      installment_batch::generation_call(customers->Fendrix1(customer_field::kCustomerId).input(), today, control.User);
  // No call is sent when the customer id is no number; the rows already inserted then go away with
  // the cursors that generate() removes.
  if (call) run_together(control, {*call});
}

std::shared_ptr<InstallmentPlanForm> make_installment_plan_form(brenvox::forms::Application& app,
                                                                records::ModuleState& state,
                                                                CustomerServices& services) {
  // The form is created first and loaded afterwards, so that on_load, which is virtual, runs on
  // the finished object.
  auto form = app.create<InstallmentPlanForm>(state, services);
  app.load(*form);
  return form;
}

const brenvox::forms::ShippedForm& installment_plan_definition() { return shipped_form("Rateizzazione"); }

}  // namespace tavrel::customers
