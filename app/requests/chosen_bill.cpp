// The chosen bill of a credit note (see chosen_bill.h).
#include "app/requests/chosen_bill.h"

#include <cmath>
#include <string>

#include "app/customers/customer_indexes.h"
#include "app/requests/mask_fields.h"
#include "app/requests/request_mask.h"
#include "controls/common/form_value.h"

namespace tavrel::requests {

namespace {

namespace column {
// Positions in the customer form's bills grid, counted from 0; they must follow that grid's column
// order.
constexpr int kPeriod = 0;
constexpr int kYear = 1;
constexpr int kNumber = 2;
constexpr int kLetters = 3;
constexpr int kIssueDate = 4;
}  // namespace column

// Moves the grid's current column but not its row, so the text comes from whichever row is
// current: that row is the chosen bill.
const std::string& cell_of(brenvox::forms::Grid& bills, int col) {
  bills.set_col(col);
  return bills.text();
}

// A number cell as the grid shows it, the Italian way ("2.026" is the year
// 2026); a cell with no number gives 0.
std::int16_t whole_number_shown(std::string cell) {
  // The result must fit 16 bits, at most 32767.
  return std::int16_t(std::lround(brenvox::controls::parse_italian_number(cell)));
}

// Sets both value and text, so 2026 shows as "2026" without the grid's thousands point.
void show_number(brenvox::fendrix::InputField& field, int number) {
  field.set_valore(brenvox::controls::FormValue::real(number));
  field.set_input(std::to_string(number));
}

}  // namespace

void read_chosen_bill(MaskSel& mask) {
  auto* customer = dynamic_cast<records::DataForm*>(mask.state().OpenCustomerForm);
  // With no customer form open, or a form of another type, the mask keeps what it had.
  if (customer == nullptr) return;
  brenvox::forms::Grid& bills = customer->Grid1(customers::kBillsGrid);
  mask.periodo = whole_number_shown(cell_of(bills, column::kPeriod));
  mask.anno = whole_number_shown(cell_of(bills, column::kYear));
  show_number(mask.Fendrix1(mask_field::kPeriod), mask.periodo);
  show_number(mask.Fendrix1(mask_field::kYear), mask.anno);
  // Copied as strings, since the next cell_of call moves the grid to another column.
  const std::string number = cell_of(bills, column::kNumber);
  const std::string issued = cell_of(bills, column::kIssueDate);
  mask.Alfa = cell_of(bills, column::kLetters);
  mask.Fendrix1(mask_field::kLetters).set_input(mask.Alfa);
  mask.Fendrix1(mask_field::kLetters).set_valore(brenvox::controls::FormValue::text(mask.Alfa));
  // Number 15, letters A and date 31/01/2026 would give "n. 15/A del 31/01/2026".
  mask.set_caption("Elaborazione relativa a documento n. " + number + "/" + mask.Alfa + " del " + issued);
}

}  // namespace tavrel::requests
