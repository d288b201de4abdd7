// The customer form (see customer_form.h).
#include "app/customers/customer_form.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/customers/arrears_interest_mask.h"
#include "app/customers/bill_viewer.h"
#include "app/customers/cash_desk.h"
#include "app/customers/customer_deletions.h"
#include "app/customers/customer_fields.h"
#include "app/customers/customer_grids.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_main_toolbar.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/file_acquisition.h"
#include "app/customers/installment_plan.h"
#include "app/customers/notice_receipt_mask.h"
#include "app/customers/operator_layout.h"
#include "app/customers/shipped_forms.h"
#include "app/customers/statement_mask.h"
#include "app/records/code_lookups.h"
#include "app/records/detail_rows.h"
#include "app/records/open_form.h"
#include "app/records/record_messages.h"
#include "platform/forms/application.h"
#include "platform/forms/shipped_form.h"

namespace tavrel::customers {

namespace {

// Lower limits that on_resize puts on the whole grid area, not on a single grid: with seven grids
// shown, the smallest height of 1500 leaves about 214 for each.
constexpr int kMinGridWidth = 4000;
constexpr int kMinGridHeight = 1500;

}  // namespace

// The base class builds the controls from the definition first, so Grid1(0) can be measured here.
// The margins are worked out from grid_area_, which must therefore stay declared before them in
// the class. They are constant: taken once at the design size, they are what on_resize keeps.
CustomerForm::CustomerForm(brenvox::forms::Application& app, records::ModuleState& state,
                           CustomerServices& services)
    : DataForm(app, shipped_form(records::form_name::kCustomers), state),
      services_(services),
      grid_area_(Grid1(0).bounds()),
      right_margin_(bounds().width - grid_area_.right()),
      bottom_margin_(bounds().height - grid_area_.bottom()) {
  // The wiring looks up fields, buttons and grids by index or name, so it has to follow the base
  // class's construction.
  wire_customer_fields(*this);
  wire_customer_grids(*this);
  build_customer_toolbar(*this);
}

void CustomerForm::SubCut() { delete_from_customer_form(*this); }

void CustomerForm::Ricalcola() { recompute_charges(*this); }

void CustomerForm::after_clear() {
  if (brenvox::forms::RichTextBox* notes = RichTextBox1()) {
    notes->set_text("");
    notes->set_visible(false);
  }
}

// The VAT and the totals are shown in labels computed from the fields, so they are stale after a
// load until this runs. Unlike after_clear, only the notes' text is emptied and their visibility
// is left as it is.
void CustomerForm::after_load() {
  Ricalcola();
  if (brenvox::forms::RichTextBox* notes = RichTextBox1()) notes->set_text("");
}

void CustomerForm::row_editor_ready(int g, int column, InputField& editor) {
  // The operator code is written over whatever the editor holds, with a blank before the number
  // (operator 12 gives " 12"), and is then decoded as a typed code would be.
  if ((g == kReadingsGrid && column == readings_column::kOperator) ||
      (g == kEventsGrid && column == events_column::kOperator)) {
    editor.set_input(" " + std::to_string(state().OperatorCode));
    records::DecodeField(editor, *this);
  }
  // A serial already in the editor is kept; only an empty one is filled from the customer's meter
  // field.
  if (g == kReadingsGrid && column == readings_column::kMeterSerial && editor.input().empty())
    editor.set_input(Fendrix1(customer_field::kMeterSerial).input());
}

// Any answer but yes leaves the credit as it stands in the field.
records::DataForm::AfterDuplicate CustomerForm::on_duplicate() {
  if (records::ask(app(), "Azzero il campo credito sulla scheda nuova ?", brenvox::MsgButtons::yes_no) ==
      brenvox::MsgAnswer::yes) {
    Fendrix1(customer_field::kCredit).set_valore(brenvox::controls::FormValue::real(0));
  }
  return {};
}

// Called when a grid is shown or hidden and by on_resize, so the layout is always worked out
// afresh from grid_area_ and the visible grids.
void CustomerForm::detail_grid_toggled() {
  std::vector<brenvox::forms::Grid*> shown;
  for (brenvox::forms::Grid* grid : Grid1())
    if (grid->visible()) shown.push_back(grid);
  // With no grid visible there is nothing to place, and the division below would be by zero.
  if (shown.empty()) return;
  // Whole-number division: a height of 1500 over seven grids gives 214 each, and the last one,
  // starting at 1284 from the top, gets 216.
  const int height = grid_area_.height / int(shown.size());
  int top = grid_area_.top;
  for (brenvox::forms::Grid* grid : shown) {
    // The last grid takes what the division leaves over.
    const int bottom = grid == shown.back() ? grid_area_.bottom() : top + height;
    grid->move({grid_area_.left, top, grid_area_.width, bottom - top});
    top = bottom;
    // A row being edited keeps its editors on its line.
    if (state().GridEditorsShown[std::size_t(grid->index())]) records::PlaceGridEditors(*this, grid->index());
  }
}

// Left and top stay as designed; only width and height follow the window. With left 100 and a
// right margin of 200, a window 10000 wide gives a grid area of 9700, while one 3000 wide gives
// the minimum of 4000 instead of 2700.
void CustomerForm::on_resize() {
  // A window made smaller than designed keeps a usable band, scrolled.
  grid_area_.width = std::max(kMinGridWidth, bounds().width - grid_area_.left - right_margin_);
  grid_area_.height = std::max(kMinGridHeight, bounds().height - grid_area_.top - bottom_margin_);
  // The new area takes effect only when the visible grids are placed in it again.
  detail_grid_toggled();
}

void CustomerForm::on_load() {
  // From here on the masks and prints reach this form through the shared state.
  state().OpenCustomerForm = this;
  load_operator_layout(*this);
  apply_customer_toolbar(services_.bars, master_data::FormMoment::load);
  show_address_view(*this, AddressView::billing_address);
  // The customer id, the form's key, is never typed.
  Fendrix1(customer_field::kCustomerId).set_enabled(false);
}

void CustomerForm::on_activate() {
  apply_customer_toolbar(services_.bars, master_data::FormMoment::activate);
  records::OpenForm(*this, false, state().CustomerSortString);
  // The field that sent the user to a code table gets the focus back.
  if (state().LookupRequester != nullptr && state().LookupRequesterIndex > 0) {
    // Only an index above 0 counts as a request. It is cleared after use, so that a later
    // activation does not move the focus again.
    Fendrix1(state().LookupRequesterIndex).set_focus();
    state().LookupRequesterIndex = 0;
  }
  // Repeated at each activation, after OpenForm and the focus step, so that the id ends up
  // disabled whatever they did before.
  Fendrix1(customer_field::kCustomerId).set_enabled(false);
}

void CustomerForm::on_deactivate() { apply_customer_toolbar(services_.bars, master_data::FormMoment::deactivate); }

// The layout is saved while the form and its grids still exist; the base class's own unloading
// comes last.
void CustomerForm::on_unload(bool& cancel) {
  save_operator_layout(*this);
  apply_customer_toolbar(services_.bars, master_data::FormMoment::unload);
  // This row was set by a click in the bills grid and lives in the shared state, so it would
  // otherwise outlast the form.
  state().SelectedRowId = 0;
  DataForm::on_unload(cancel);
}

const brenvox::forms::ShippedForm& customer_form_definition() { return shipped_form(records::form_name::kCustomers); }

// Each maker is stored under its window's name and builds the window only when called. It holds
// `services` by reference but takes the application and the state as arguments, the inner `state`
// hiding the outer one. Registering a name again replaces its maker.
void add_customer_form_makers(records::ModuleState& state, CustomerServices& services) {
  state.data_form_makers[records::form_name::kCustomers] = [&services](brenvox::forms::Application& app,
                                                                       records::ModuleState& state) {
    // Converted to the base type, so that makers of different windows fit in the same table.
    return std::shared_ptr<records::DataForm>(app.create<CustomerForm>(state, services));
  };
  // The request mask shows a procedure's result rows in a viewer it opens by name.
  state.data_form_makers[kBillViewerName] = [&services](brenvox::forms::Application& app,
                                                         records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(make_bill_viewer(app, state, services));
  };
  // The name under which a double-click on a bill's document number asks for the plan window
  // (open_installment_plan in customer_grids.cpp).
  state.data_form_makers[kInstallmentPlanForm] = [&services](brenvox::forms::Application& app,
                                                             records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(make_installment_plan_form(app, state, services));
  };
  state.data_form_makers[mask_name::kCashDesk] = [&services](brenvox::forms::Application& app,
                                                             records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(make_cash_desk(app, state, services));
  };
  state.data_form_makers[mask_name::kStatement] = [&services](brenvox::forms::Application& app,
                                                                records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(app.create<StatementMask>(state, services));
  };
  state.data_form_makers[kFileAcquisitionName] = [&services](brenvox::forms::Application& app,
                                                             records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(app.create<FileAcquisition>(state, services));
  };
  state.data_form_makers[kNoticeReceiptMask] = [&services](brenvox::forms::Application& app,
                                                            records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(app.create<NoticeReceiptMask>(state, services));
  };
  state.data_form_makers[mask_name::kArrearsInterest] = [&services](brenvox::forms::Application& app,
                                                                    records::ModuleState& state) {
    return std::shared_ptr<records::DataForm>(app.create<ArrearsInterestMask>(state, services));
  };
}

}  // namespace tavrel::customers
