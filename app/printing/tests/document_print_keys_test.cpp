// The keys that print documents, on the real customer form: the toolbar's
// "Contratto", "Esazione" and "Chiusura" print the loaded customer's
// documents, and the bill viewer in its bill mode prints the invoice of the
// bills grid's selected row and closes.
#include <memory>
#include <string>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/printing/tests/documents_fixture.h"
#include "controls/common/form_value.h"
#include "platform/forms/bars.h"

namespace tavrel::printing::testing {
namespace {

// The bills grid's column of bill ids.
constexpr int kBillIdColumn = 10;

class DocumentPrintKeys : public CustomerDocuments {
 protected:
  void SetUp() override {
    CustomerDocuments::SetUp();
    services = std::make_unique<customers::CustomerServices>(customers::CustomerServices{site->bars, print_site, {}});
    customers::add_customer_form_makers(site->state, *services);
    form = open(records::form_name::kCustomers);
    search(*form, 0, "95001", 1, 1);
  }
  // The forms go before the site whose state they refer to.
  void TearDown() override {
    form.reset();
    DemoSiteTest::TearDown();
  }
  // The bills grid's row of the bill `id`; 0 when it shows none.
  int bill_row(std::int32_t id) const {
    brenvox::forms::Grid& bills = form->Grid1(customers::kBillsGrid);
    for (int r = 1; r < bills.rows(); ++r) {
      std::string text = bills.cell(r, kBillIdColumn);
      if (brenvox::controls::parse_italian_number(text) == id) return r;
    }
    return 0;
  }
  // The script's line that starts with `prefix`, "(none)" without one.
  std::string line_at(const std::string& name, const std::string& prefix) const {
    const std::string text = "\r\n" + script_text(name);
    const std::size_t at = text.find("\r\n" + prefix);
    if (at == std::string::npos) return "(none)";
    return text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  }

  std::unique_ptr<customers::CustomerServices> services;
  std::shared_ptr<records::DataForm> form;
};

TEST_F(DocumentPrintKeys, ToolbarKeysPrintTheLoadedCustomersDocuments) {
  ASSERT_EQ(form->Fendrix1(customers::customer_field::kCustomerId).input(), "950001");
  auto& bar = form->get<brenvox::forms::Toolbar>("Toolbar1");
  const struct {
    int button;
    const char* name;
    const char* number_line;  // the page header's position number
  } cases[] = {{1, "Contratto", "PT 170|685|95.001"},
               {2, "Esazione", "PT 165|560|95.001"},
               {3, "Chiusura", "PT 165|560|95.001"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar.click_button(c.button);
    app.run_until_idle();
    EXPECT_EQ(line_at(c.name, c.number_line), c.number_line);
    ASSERT_FALSE(driver.starter.started.empty());
    EXPECT_EQ(driver.starter.started.back().arguments.back(), script_path(c.name));
  }
  EXPECT_EQ(driver.starter.started.size(), std::size(cases));
}

TEST_F(DocumentPrintKeys, TheBillViewerPrintsTheSelectedRowsInvoiceAndCloses) {
  brenvox::forms::Grid& bills = form->Grid1(customers::kBillsGrid);
  const int selected = bill_row(kCreditNote);
  ASSERT_GT(selected, 0);
  bills.set_row(selected);

  site->state.BolletteMode = customers::bollette_mode::kBillLines;
  auto viewer = customers::make_bill_viewer(app, site->state, *services);
  viewer->Fendrix1(0).set_valore(brenvox::controls::FormValue::real(kCreditNote));
  app.run_until_idle();
  viewer->SubPrint();
  app.run_until_idle();
  EXPECT_FALSE(viewer->loaded());
  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(line_at("Fattura", "PT 288|829|"), "PT 288|829|Nota Credito n.");
  EXPECT_EQ(line_at("Fattura", "PT 345|829|"), "PT 345|829|39/Q");
}

// A first print confirmed from the viewer numbers the bill, and the customer
// form shows the number at once.
TEST_F(DocumentPrintKeys, AFirstPrintShowsItsNumberOnTheCustomerForm) {
  brenvox::forms::Grid& bills = form->Grid1(customers::kBillsGrid);
  ASSERT_GT(bill_row(kNewBill), 0);
  EXPECT_EQ(bills.cell(bill_row(kNewBill), customers::bills_column::kDocumentNumber), "0");
  bills.set_row(bill_row(kNewBill));

  site->state.BolletteMode = customers::bollette_mode::kBillLines;
  auto viewer = customers::make_bill_viewer(app, site->state, *services);
  viewer->Fendrix1(0).set_valore(brenvox::controls::FormValue::real(kNewBill));
  app.run_until_idle();
  expect_box("Confermi emissione fattura42/Q del 16/12/2026 ?", brenvox::MsgAnswer::ok);
  viewer->SubPrint();
  app.run_until_idle();
  ASSERT_GT(bill_row(kNewBill), 0);
  EXPECT_EQ(bills.cell(bill_row(kNewBill), customers::bills_column::kDocumentNumber), "42");
  EXPECT_EQ(line_at("Fattura", "PT 345|829|"), "PT 345|829|42/Q");
}

}  // namespace
}  // namespace tavrel::printing::testing
