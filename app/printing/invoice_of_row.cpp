// The invoice print of the selected bill row (see invoice_of_row.h).
#include "app/printing/invoice_of_row.h"

#include <string>

#include "app/printing/document_print.h"
#include "app/records/data_form.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {
namespace {

// The bills grid of the customer form and its column of bill ids.
constexpr int kBillsGrid = 1;
constexpr int kBillIdColumn = 10;

}  // namespace

void PrintInvoiceOfRow(brenvox::forms::Application& app, const PrintSite& site, records::ModuleState& state) {
  auto* customer_form = dynamic_cast<records::DataForm*>(state.OpenCustomerForm);
  if (!customer_form) return;
  brenvox::forms::Grid& bills = customer_form->Grid1(kBillsGrid);
  bills.set_col(kBillIdColumn);
  std::string id_text = bills.text();
  const double id = brenvox::controls::parse_italian_number(id_text);
  PrintDocument(app, site, state, "Fattura", brenvox::controls::round_to_long(id).value_or(0));
}

}  // namespace tavrel::printing
