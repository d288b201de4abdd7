// The cash desk opened on a customer (see cash_desk_opening.h).
#include "app/customers/cash_desk_opening.h"

#include <cmath>
#include <string>

#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "controls/common/form_value.h"
#include "platform/forms/application.h"

namespace tavrel::customers {

namespace {

using brenvox::controls::FormValue;

double cell_cents(const brenvox::forms::Grid& grid, int row, int col) {
  std::string text = grid.cell(row, col);
  return cash_desk_cents(brenvox::controls::parse_italian_number(text));
}

}  // namespace

// Examples: 12.345 becomes 1234.5 plus 0.499, rounded down to 12.34, while 12.346 becomes 12.35.
// Rounding down goes towards minus infinity, so -1.005 becomes -1.01.
double cash_desk_cents(double amount) { return std::floor(amount * 100 + 0.499) / 100; }

void prepare_cash_desk(records::DataForm& mask, CustomerForm& customer) {
  records::ModuleState& state = customer.state();
  const brenvox::forms::Grid& bills = customer.Grid1(kBillsGrid);
  const int row = bills.row();

  if (row == 0 || state.SelectedRowId == 0) {
    mask.set_caption(kGeneralMovementsCaption);
  } else {
    mask.set_caption("Movimento contabile su documento n." + bills.cell(row, bills_column::kDocumentNumber) + " del " +
                     bills.cell(row, bills_column::kIssueDate));
  }
  // Showing comes before the fields are filled because it runs the mask's loading, which also
  // tests SelectedRowId as the customer form left it.
  mask.app().show(mask);

  if (state.SelectedRowId > 0 && bills.visible() && row > 0) {
    double due = cell_cents(bills, row, bills_column::kAmount);
    due -= cell_cents(bills, row, bills_column::kCredit);
    due -= cell_cents(bills, row, bills_column::kPaid);
    // Rounded again, since subtracting binary fractions can leave a tiny error: 100.00 less 20.10
    // credit and 30.20 paid must be 49.70.
    due = cash_desk_cents(due);
    mask.Fendrix1(cash_desk_field::kAmount).set_valore(FormValue::real(due));
    std::string id = bills.cell(row, bills_column::kBillId);
    // The id of the bill on the current row replaces the earlier value. An id that cannot be
    // converted becomes 0, which means no bill.
    state.SelectedRowId = brenvox::controls::round_to_long(brenvox::controls::parse_italian_number(id)).value_or(0);
    // Kept as text; the receipt check and the registration turn it back into a decimal to compare
    // it with the amount.
    state.TotalToPay = brenvox::controls::display_text(FormValue::real(due));
  } else {
    // Zero tells the registration that the movement belongs to no bill.
    state.SelectedRowId = 0;
  }

  const FormValue& reference_date = customer.Fendrix1(customer_field::kSearchDate).valore();
  mask.Fendrix1(cash_desk_field::kRegistrationDate).set_valore(reference_date);
  mask.Fendrix1(cash_desk_field::kOperationDate).set_valore(reference_date);
  mask.Fendrix1(cash_desk_field::kReason).set_input(std::to_string(state.CompanyRecord.cod06));
  mask.Fendrix1(cash_desk_field::kOperator).set_input(std::to_string(state.OperatorCode));
}

}  // namespace tavrel::customers
