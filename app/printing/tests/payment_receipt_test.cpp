// The cash desk end to end on the real engine and the documents' customer:
// a payment on an open bill from the customer toolbar's "Contabili" settles
// the bill, writes the movement, the event and clears the legal-office
// flag, and prints the receipt, which matches its golden script and
// becomes a PDF with the amount; a receipt of more bills than a page holds
// goes on on a second page with every bill.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/customers/cash_desk.h"
#include "app/customers/cash_desk_opening.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_toolbar.h"
#include "app/printing/payment_receipt.h"
#include "app/printing/tests/documents_fixture.h"
#include "app/printing/tests/script_files.h"
#include "app/testing/golden_file.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/list_box.h"
#include "renderer/tests/support/pdf_probe.h"
#include "renderer/tests/support/run_program.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::printing::testing {
namespace {

namespace fs = std::filesystem;
namespace desk_field = customers::cash_desk_field;
using brenvox::controls::FormValue;
using brenvox::MsgAnswer;

// The demonstration's counter-payment reason, whose bill-reference flag
// ("R") allows a receipt.
constexpr std::int16_t kCounterPayment = 4;
constexpr const char* kReceipt = "Ricevuta";

// SetUp leaves the customer form open on position 95001; a test then gets its cash desk from the
// toolbar or makes it directly. Services, form and desk are built in that order, each needing the
// one before, and are released in reverse.
class CashDeskReceipt : public CustomerDocuments {
 protected:
  void SetUp() override {
    CustomerDocuments::SetUp();
    // The makers registered next are given *services, so it has to exist before them.
    services = std::make_unique<customers::CustomerServices>(customers::CustomerServices{site->bars, print_site, {}});
    customers::add_customer_form_makers(site->state, *services);
    // The tests type no payment reason into the desk; the movement's expected reason 4 comes from
    // this company setting.
    site->state.CompanyRecord.cod06 = kCounterPayment;
    // The flag starts as 'S' so that the payment has something to clear, and it is set before the
    // form looks the customer up.
    site->checker.TestoDal = "update ana__ute set utflpres='S' where iuteid==950001;";
    ASSERT_EQ(site->checker.Send(), 0);
    ASSERT_EQ(site->checker.ExecStatement(), 0);
    form = open(records::form_name::kCustomers);
    search(*form, 0, "95001", 1, 1);
  }
  void TearDown() override {
    // The desk and the form are let go while the site still exists; the services follow later,
    // with the fixture's members.
    desk.reset();
    form.reset();
    DemoSiteTest::TearDown();
  }

  // The customer toolbar's "Contabili" on the bills grid's row of `bill`.
  customers::CashDesk& open_cash_desk(std::int32_t bill) {
    brenvox::forms::Grid& bills = form->Grid1(customers::kBillsGrid);
    bills.set_visible(true);
    // Data rows count from 1. The id is compared as a number because the cell holds text in
    // Italian format; without a match the grid's row stays as it was.
    for (int r = 1; r < bills.rows(); ++r) {
      std::string id = bills.cell(r, customers::bills_column::kBillId);
      if (brenvox::controls::parse_italian_number(id) == bill) bills.set_row(r);
    }
    // The grid's row and this id must name the same bill, so the id is set here as well.
    site->state.SelectedRowId = bill;
    customers::run_customer_command(dynamic_cast<customers::CustomerForm&>(*form), "Contabili");
    app.run_until_idle();
    // Searched after the application is idle, when the desk has been opened. Keeping a shared
    // pointer holds the desk in memory once it closes, so a test can still ask its reference
    // whether it is loaded.
    for (const auto& made : app.forms())
      if (auto cash_desk = std::dynamic_pointer_cast<customers::CashDesk>(made)) desk = cash_desk;
    // ASSERT cannot be used in a function that returns a reference; the exception ends the test as
    // a failure.
    if (!desk) throw std::runtime_error("no cash desk opened");
    return *desk;
  }

  std::string render(const std::string& name) { return rendered_pdf(::brenvox::testing::beside_this_program(STAMPA_PROGRAM), script_path(name)); }

  void expect_golden(const std::string& golden) {
    const std::string actual = script_text(kReceipt);
    tavrel::testing::expect_golden(actual, fs::path(::brenvox::testing::beside_this_program(TAVREL_DOCUMENT_GOLDENS)) / golden,
                                   fs::path(::brenvox::testing::beside_this_program(TAVREL_DOCUMENT_ACTUALS)) / golden);
  }

  // Declared before the form and the desk, so it is destroyed after them.
  std::unique_ptr<customers::CustomerServices> services;
  std::shared_ptr<records::DataForm> form;
  std::shared_ptr<customers::CashDesk> desk;
};

TEST_F(CashDeskReceipt, APaymentOnAnOpenBillSettlesItAndPrintsTheReceipt) {
  customers::CashDesk& mask = open_cash_desk(kNumberedBill);
  ASSERT_EQ(site->state.SelectedRowId, kNumberedBill);
  // The desk proposes the bill's open amount by itself; the test does not type it.
  EXPECT_EQ(mask.Fendrix1(desk_field::kAmount).valore(), FormValue::real(64.44));
  ASSERT_TRUE(mask.print_receipt().enabled());
  mask.Fendrix1(desk_field::kFirstEvent).set_valore(FormValue::real(1));
  mask.clear_legal_flag().set_value(true);
  mask.print_receipt().set_value(true);
  mask.Fendrix1(desk_field::kNote).set_valore(FormValue::text("Saldo allo sportello"));

  // The answer is queued before SubPrint, during which the message appears. No answer pending
  // afterwards shows that the box was really shown.
  driver.boxes.expect({"Movimento registrato.", MsgAnswer::ok, {}, {}, {}});
  mask.SubPrint();
  app.run_until_idle();
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_FALSE(mask.loaded());

  // The bill records 64,44 as paid, while the movement carries the same amount with a minus sign,
  // under reason 4 and operator 3.
  EXPECT_EQ(row("select blpagato, bldatpa from testboll where blidpro==950102;"), "64,44|16/12/2026");
  EXPECT_EQ(row("select ctimporto, ctcauco, ctcodop from mov__cnt where ctblpro==950102;"), "-64,44|4|3");
  EXPECT_EQ(count("mov__int", "intposiz==95001 and intev==1 and intop==3"), "1");
  EXPECT_EQ(row("select utflpres from ana__ute where iuteid==950001;"), "");

  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(driver.starter.started.back().arguments.back(), script_path(kReceipt));
  expect_golden("receipt.txt");
  const std::string pdf = render(kReceipt);
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  const std::string text = brenvox::testing::pdf_text(pdf, 1);
  for (const char* shown : {"64,44", "INCASSO SPORTELLO", "Saldo allo sportello", "VERDI GIOVANNI"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

TEST_F(CashDeskReceipt, ALongReceiptGoesOnOnTheNextPage) {
  // Made without the toolbar, so that the list of bills can be filled by hand; the test then calls
  // PrintReceipt alone and registers no payment.
  desk = customers::make_cash_desk(app, site->state, *services);
  app.show(*desk);
  app.run_until_idle();
  desk->Fendrix1(desk_field::kAmount).set_valore(FormValue::real(1234.5));
  constexpr int kBills = 40;
  // The third field is the bill's number, 101 to 140, by which the checks below find each row.
  for (int i = 1; i <= kBills; ++i)
    desk->receipt_lines().add_item("Novembre |2026|" + std::to_string(100 + i) +
                                   "|Q|12/11/2026|31/12/2026|..........|30,86|0,00|0,00|30,86|30,86|");
  PrintReceipt(app, print_site, *form, *desk);
  app.run_until_idle();

  const std::string script = script_text(kReceipt);
  // The bar before the number and the line end after it enclose the match, so 101 cannot be found
  // inside a longer number or an amount.
  for (int i = 1; i <= kBills; ++i)
    EXPECT_NE(script.find("|" + std::to_string(100 + i) + "\r\n"), std::string::npos) << "bill " << 100 + i;
  // A row that ran past the foot of the page would get a negative height right after its 30.
  EXPECT_EQ(script.find("PT 30|-"), std::string::npos) << "a row below the page";
  EXPECT_NE(script.find("PT 100|635|      1.234,50\r\n"), std::string::npos);

  const std::string pdf = render(kReceipt);
  EXPECT_TRUE(brenvox::testing::pdf_is_valid(pdf));
  EXPECT_EQ(brenvox::testing::pdf_page_count(pdf), 2);
  // Pages count from 1; 140 is the last bill, so it has to stand on the second.
  EXPECT_NE(brenvox::testing::pdf_text(pdf, 2).find("140"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::printing::testing
