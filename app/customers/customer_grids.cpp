// The customer form's detail-grid events (see customer_grids.h).
#include "app/customers/customer_grids.h"

#include <memory>
#include <string>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_form.h"
#include "app/records/detail_rows.h"
#include "app/records/record_messages.h"
#include "controls/common/form_value.h"
#include "controls/common/grid_copy.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::display_text;
using brenvox::controls::plain_number_text;
using brenvox::forms::Grid;

constexpr int kBillId = bills_column::kBillId;

// Reading a cell this way also moves the grid's current column, since it goes through
// current_cell; the current row stays.
double current_number(Grid& grid, int col) {
  std::string text = current_cell(grid, col);
  return brenvox::controls::parse_italian_number(text);
}

// Runs RicRate for the current bill and opens the plan window only if it succeeded.
void open_installment_plan(CustomerForm& form, Grid& bills) {
  const double id = current_number(bills, kBillId);
  brenvox::corvinde::QueryControl& control = *form.state().Corvinde1;
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  control.TestoDal = "$cursor=RicRate(" + plain_number_text(id) + ");";
  // Exec runs only after Send has returned 0; both must succeed for the plan to count as computed.
  const bool computed = control.Send() == 0 && control.Exec() == 0;
  // The control is shared by the whole form, so its mode is put back before the failure check;
  // returning first would leave later statements in batch mode.
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  // The plan form reads the installments RicRate left; after a failure,
  // shown by the control, there are none to show.
  if (!computed) return;
  master_data::MainWindowBars& bars = form.services().bars;
  bars.set_button_visible(master_data::toolbar_item::kPrint, true);
  bars.set_button_tooltip(master_data::toolbar_item::kPrint, kPrintPlanTooltip);
  // Setting its caption loads the plan form, which reads its rows on activation.
  if (auto plan = records::make_window_or_tell(form.app(), form.state(), kInstallmentPlanForm)) plan->set_caption(plan->caption());
  // Reached whether or not the window could be made, so the Print key does not stay visible after
  // a failure.
  bars.set_button_visible(master_data::toolbar_item::kPrint, false);
}

void show_document_information(CustomerForm& form, Grid& bills) {
  const double id = current_number(bills, kBillId);
  brenvox::corvinde::QueryControl& control = *form.state().Corvinde1;
  // The order of the selected columns matters: Dati below reads them by position from 1, so user
  // is 1, datagg 2 and bltippa 3. Changing the list means changing those numbers.
  control.TestoDal = "select user,datagg,bltippa from testboll where blidpro==" + plain_number_text(id) +
                     " for extract;";
  // On a failure no message is composed, as there is no row to take it from.
  if (control.Send() != 0 || control.Exec() != 0) return;
  const std::string user = display_text(control.Dati(0, 1));
  const std::string produced = display_text(control.Dati(0, 2));
  const std::string kind = display_text(control.Dati(0, 3));
  const std::string number = plain_number_text(current_number(bills, bills_column::kDocumentNumber));
  const std::string suffix = current_cell(bills, bills_column::kSuffix);
  const std::string issued = current_cell(bills, bills_column::kIssueDate);
  records::tell(form.app(), "Documento n. " + number + " " + suffix + " del " + issued + " elaborato da " + user +
                                " il " + produced + " Tipo: " + document_kind_text(kind));
}

// The consumption grid's current row becomes the last row charged by the
// bill, row 0 when none was.
void find_consumption_row(CustomerForm& form, double bill_id) {
  Grid& consumption = form.Grid1(kConsumptionGrid);
  consumption.set_col(kConsumptionBillId);
  // The search runs from the bottom up and stops at the first match, which is the last row of the
  // bill. With six rows and the bill on rows 2 and 4, it starts at 5 and stops at 4. Without a
  // match it ends at 0.
  int row = consumption.rows() - 1;
  for (; row > 0; --row) {
    std::string text = consumption.cell(row, kConsumptionBillId);
    // Both ids are parsed from grid text by the same function, so comparing them exactly is
    // enough.
    if (brenvox::controls::parse_italian_number(text) == bill_id) break;
  }
  consumption.set_row(row);
}

// The column double-clicked decides the content: the payment date shows the bill's movements, any
// other column that grid_double_click passes on shows its lines. The mode must be in the state
// before the viewer is made from it.
void open_bill_viewer(CustomerForm& form, Grid& bills, int mouse_col) {
  records::ModuleState& state = form.state();
  state.BolletteMode = mouse_col == bills_column::kPaymentDate ? bollette_mode::kBillMovements
                                                               : bollette_mode::kBillLines;
  const std::string caption = state.BolletteMode == bollette_mode::kBillMovements
                                  ? std::string(kMovementsCaption)
                                  : kBillDetailCaption + current_cell(bills, bills_column::kDocumentNumber) +
                                        " del " + current_cell(bills, bills_column::kIssueDate);
  const double id = current_number(bills, kBillId);
  const std::shared_ptr<BillViewer> viewer = make_bill_viewer(form.app(), state, form.services());
  viewer->set_caption(caption);
  viewer->Sincro = true;
  // The two orderings are set before the bill id goes into field 0.
  viewer->Fendrix2(0).set_ordinamento("");
  viewer->Fendrix2(3).set_ordinamento("D");
  viewer->Fendrix1(0).set_valore(brenvox::controls::FormValue::real(id));
  find_consumption_row(form, id);
}

// The consumption grid does not react. In the bills grid the column under the mouse picks one of
// three windows or messages and no row is edited; in the remaining grids the current row opens for
// editing.
void grid_double_click(CustomerForm& form, int g) {
  Grid& grid = form.Grid1(g);
  if (g == kConsumptionGrid) return;
  if (g == kBillsGrid) {
    const int col = grid.mouse_col();
    if (col == bills_column::kDocumentNumber) return open_installment_plan(form, grid);
    if (col == kBillId) return show_document_information(form, grid);
    return open_bill_viewer(form, grid, col);
  }
  records::ModuleState& state = form.state();
  state.SelectedRow = grid.row();
  // The flag is true here and false for the right button, whose handler calls EditGridRow with a
  // different third argument; the two must be changed together.
  state.ReloginFlag = true;
  records::EditGridRow(form, g, true, true);
}

}  // namespace

// The text comes from the grid's current row, so a caller that wants another row must set it
// first. The column stays where this call put it. The deletions use it too.
std::string current_cell(Grid& grid, int col) {
  grid.set_col(col);
  return grid.text();
}

// The match is exact: a lower-case letter or one followed by a blank gives the empty text, like
// any unlisted kind, and the message then ends after "Tipo: ".
std::string document_kind_text(std::string_view kind) {
  if (kind == "B") return "Fattura con pagamento domiciliato";
  if (kind == "C") return "Fattura";
  if (kind == "N") return "Nota di credito";
  if (kind == "P") return "Fattura con pagamento a mezzo CCP";
  if (kind == "X") return "Rata";
  if (kind == "Y") return "Perdita su credito";
  return "";
}

void wire_customer_grids(CustomerForm& form) {
  for (Grid* grid : form.Grid1()) {
    // Copied into the handlers, as the loop's variables are gone by the time an event comes.
    const int g = grid->index();
    grid->on_click = [&form, grid, g] {
      records::ModuleState& state = form.state();
      // The delete command reads this row: 1 or more means a row of a visible detail grid, while 0
      // sends it to the deletion of the customer.
      state.SelectedRow = grid->mouse_row();
      // Only the bills grid sets this one; a click in another grid leaves the last bill row
      // chosen.
      if (g == kBillsGrid) state.SelectedRowId = grid->mouse_row();
      state.SelectedGrid = std::int16_t(g);
    };
    grid->on_dbl_click = [&form, g] { grid_double_click(form, g); };
    grid->on_mouse_down = [&form, grid, g](brenvox::forms::MouseButton button, int, int, int) {
      // The other buttons are left to the click handlers.
      if (button != brenvox::forms::MouseButton::right) return;
      form.state().SelectedRow = grid->mouse_row();
      form.state().ReloginFlag = false;
      records::EditGridRow(form, g, false, true);
    };
    // The key arrives by reference, so the copy helper is able to change it for whatever handles
    // it next.
    grid->on_key_down = [grid](int& key, int shift) {
      brenvox::controls::grid_key_down_copy(*grid, key, shift, grid->form().app().clipboard());
    };
    grid->on_scroll = [&form, g] {
      // Editors stand over the grid's cells and must follow its rows when it scrolls; with none
      // shown there is nothing to move.
      if (form.state().GridEditorsShown[std::size_t(g)]) records::PlaceGridEditors(form, g);
    };
  }
}

}  // namespace tavrel::customers
