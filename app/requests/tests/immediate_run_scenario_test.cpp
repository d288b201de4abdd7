// The jobs run at once on the real engine and a demonstration site, opened
// from the customer form of customer 10006 (id 6) as a person opens them:
// an invoice for a period, a credit note on a chosen bill and the easy
// loading of an event, each followed by the customer form read again and
// the mask closed; an events summary whose rows the result window shows;
// and the formal notices counted and handed over; every summary of the
// menu on the site as it comes.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_toolbar.h"
#include "app/testing/demo_site_fixture.h"
#include "app/printing/arrears_notice_run.h"
#include "app/requests/request_jobs.h"
#include "app/requests/request_mask.h"

namespace tavrel::requests {
namespace {

using printing::ArrearsNoticeRun;

using customers::CustomerForm;
using master_data::testing::trimmed;

class ImmediateRunScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<customers::CustomerServices>(
        customers::CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
    customers::add_customer_form_makers(site->state, *services);
    add_request_mask_maker(site->state, *services);
    opened = open(records::form_name::kCustomers);
    search(*opened, 0, "10006", 1, 1);
  }
  // The forms go before the site whose state they refer to.
  void TearDown() override {
    site->state.CallerForm = nullptr;
    opened.reset();
    DemoSiteTest::TearDown();
  }
  CustomerForm& customer() { return static_cast<CustomerForm&>(*opened); }
  int grid_rows(int g) { return customer().Grid1(g).rows(); }
  // The customer form's toolbar key, then the mask it opened.
  MaskSel* open_job(const char* key) {
    customers::run_customer_command(customer(), key);
    app.run_until_idle();
    return dynamic_cast<MaskSel*>(app.find_form(kRequestMaskName));
  }
  static void type(MaskSel& mask, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) mask.Fendrix1(field).set_input(text);
  }
  void run(MaskSel& mask) {
    mask.SubPrint();
    app.run_until_idle();
  }
  bool mask_open() const { return app.find_form(kRequestMaskName) != nullptr; }
  // A job of the main menu, which opens the mask with no customer involved.
  std::shared_ptr<MaskSel> open_menu_job(int code) {
    site->state.ServerMode = 0;
    site->state.RequestCode = std::int16_t(code);
    auto mask = make_request_mask(app, site->state, *services);
    records::OpenForm(*mask, true, "");
    app.run_until_idle();
    return mask;
  }

  std::unique_ptr<customers::CustomerServices> services;
  std::shared_ptr<records::DataForm> opened;
};

TEST_F(ImmediateRunScenario, AnInvoiceForAPeriodBillsTheCustomerAndClosesTheMask) {
  ASSERT_EQ(customer().Fendrix1(customers::customer_field::kCustomerId).input(), "6");
  const int bills = grid_rows(customers::kBillsGrid);
  MaskSel* mask = open_job("Fattura");
  ASSERT_NE(mask, nullptr);
  type(*mask, {{0, "12"}, {1, "2026"}, {7, "A"}});
  run(*mask);
  EXPECT_FALSE(mask_open());
  EXPECT_EQ(count("testboll", "blidute = 6 and bl_mese = 12 and bl_anno = 2026"), "1");
  EXPECT_EQ(row("select User, DatAgg from testboll where blidute = 6 and bl_mese = 12;"),
            site->control.User + "|16/12/2026");
  EXPECT_EQ(grid_rows(customers::kBillsGrid), bills + 1) << "the customer form read its record again";
  EXPECT_EQ(site->control.Tipo, brenvox::corvinde::tipo::kInteractive)
      << "the customer form's next search asks before fetching many rows";
}

TEST_F(ImmediateRunScenario, ACreditNoteCancelsTheChosenBill) {
  if (request_job(job::kCreditNote).layout == nullptr) GTEST_SKIP() << "the credit note's kinds come with its layout";
  brenvox::forms::Grid& bills = customer().Grid1(customers::kBillsGrid);
  for (int g = 0; g < records::kMaxGrids; ++g) customer().Grid1(g).set_visible(g == customers::kBillsGrid);
  const auto [left, top] = bills.cell_origin(1, 0);
  app.click(bills, brenvox::forms::MouseButton::left, left + 30, top + 30);
  const std::string bill = trimmed(bills.cell(1, customers::bills_column::kBillId));
  const std::string chosen_period_year = row("select bl_mese, bl_anno from testboll where blidpro = " + bill + ";");
  ASSERT_EQ(bills.cell(1, 1), "2026") << "the grid shows the year as it is typed";
  const int rows_before = bills.rows();
  MaskSel* mask = open_job("Nota Credito");
  ASSERT_NE(mask, nullptr);
  ASSERT_TRUE(mask->List2().checked(0)) << "a credit note";
  EXPECT_EQ(mask->Fendrix1(1).input(), "2026");
  run(*mask);
  EXPECT_FALSE(mask_open());
  EXPECT_EQ(count("testboll", "blidute = 6 and bltippa = 'N'"), "1");
  EXPECT_EQ(row("select -bltotbo from testboll where blidute = 6 and bltippa = 'N';"),
            row("select bltotbo from testboll where blidpro = " + bill + ";"));
  EXPECT_EQ(row("select bl_mese, bl_anno from testboll where blidute = 6 and bltippa = 'N';"), chosen_period_year);
  EXPECT_EQ(bills.rows(), rows_before + 1);
}

TEST_F(ImmediateRunScenario, TheEasyLoadingAddsAnEvent) {
  ASSERT_EQ(trimmed(customer().Grid1(customers::kEventsGrid).cell(1, 2)), "");
  MaskSel* mask = open_job("Combinato");
  ASSERT_NE(mask, nullptr);
  type(*mask, {{3, "4"}, {10, "16122026"}});
  run(*mask);
  EXPECT_FALSE(mask_open());
  EXPECT_EQ(rows("select intdata, intev from mov__int where intposiz = 10006;"),
            (std::vector<std::string>{"16/12/2026|4"}));
  // The customer form read its record again: its events grid shows the event.
  const brenvox::forms::Grid& events = customer().Grid1(customers::kEventsGrid);
  EXPECT_EQ(events.cell(1, 0), "16/12/2026");
  EXPECT_EQ(trimmed(events.cell(1, 2)), "4 SOLLECITO DI PAGAMENTO");
}

TEST_F(ImmediateRunScenario, AnEventsSummaryShowsItsRowsInAResultWindow) {
  auto mask = open_menu_job(30);
  type(*mask, {{0, "4"}, {6, "5"}});
  run(*mask);
  auto* window = dynamic_cast<customers::BillViewer*>(app.find_form(customers::kBillViewerName));
  ASSERT_NE(window, nullptr);
  const brenvox::forms::Grid& grid = window->Grid1(0);
  ASSERT_EQ(grid.rows(), 3) << "the titles and events 4 and 5";
  EXPECT_EQ(grid.cell(0, 0), "Evento");
  EXPECT_EQ(trimmed(grid.cell(1, 0)), "4 SOLLECITO DI PAGAMENTO");
  EXPECT_EQ(trimmed(grid.cell(1, 1)), "3");
  EXPECT_EQ(trimmed(grid.cell(2, 0)), "5 PREAVVISO DI DISTACCO");
  EXPECT_EQ(trimmed(grid.cell(2, 1)), "1");
  EXPECT_TRUE(mask->loaded()) << "the mask stays open";
}

// A result window chosen again after another search shows its own rows,
// not the result of the search that ran last.
TEST_F(ImmediateRunScenario, AResultWindowChosenAgainShowsItsOwnRows) {
  auto mask = open_menu_job(30);
  type(*mask, {{0, "4"}, {6, "5"}});
  run(*mask);
  auto* window = dynamic_cast<customers::BillViewer*>(app.find_form(customers::kBillViewerName));
  ASSERT_NE(window, nullptr);
  search(*opened, 0, "10006", 1, 1);
  app.choose_window(*window);
  app.run_until_idle();
  ASSERT_EQ(app.active_child(), window);
  const brenvox::forms::Grid& grid = window->Grid1(0);
  ASSERT_EQ(grid.rows(), 3) << "the titles and events 4 and 5";
  EXPECT_EQ(trimmed(grid.cell(1, 0)), "4 SOLLECITO DI PAGAMENTO");
  EXPECT_EQ(trimmed(grid.cell(2, 0)), "5 PREAVVISO DI DISTACCO");
}

// A person who leaves the filters of a summary alone passes through them
// with Tab, and each number field stays empty: the summary still covers
// every period, year, category and street.
TEST_F(ImmediateRunScenario, ASummaryWithUntouchedFiltersCoversEverything) {
  for (const int code : {0, 1}) {
    SCOPED_TRACE(code);
    auto mask = open_menu_job(code);
    for (int step = 0; step < 10; ++step) driver.press(brenvox::forms::vk::kTab);
    ASSERT_EQ(mask->Fendrix1(2).text(), "") << "the category stays empty once the focus passed";
    run(*mask);
    auto* window = dynamic_cast<customers::BillViewer*>(app.find_form(customers::kBillViewerName));
    ASSERT_NE(window, nullptr);
    EXPECT_GT(window->Grid1(0).rows(), 2) << "the titles, the rows and their totals";
    app.unload(*window);
    app.unload(*mask);
    app.run_until_idle();
  }
}

// Every summary of the menu run on the demonstration site as it comes,
// each filter passed with Tab and 30/11/2026 in a date it asks for: no
// message stops it, and every titled column of its result window has a
// value in some row.
TEST_F(ImmediateRunScenario, EverySummaryOfTheDemonstrationSiteFillsEachColumn) {
  for (const int code : {0, 1, 2, 3, 30}) {
    SCOPED_TRACE(code);
    auto mask = open_menu_job(code);
    for (auto* field : mask->Fendrix1())
      if (field->visible() && field->obbligatorio())
        field->set_input(field->tipo() == brenvox::fendrix::kind::kDate ? "30112026" : "1");
    for (int step = 0; step < 15; ++step) driver.press(brenvox::forms::vk::kTab);
    run(*mask);
    auto* window = dynamic_cast<customers::BillViewer*>(app.find_form(customers::kBillViewerName));
    ASSERT_NE(window, nullptr);
    const brenvox::forms::Grid& grid = window->Grid1(0);
    ASSERT_GT(grid.rows(), 1) << "the titles and some rows";
    for (int column = 0; column < grid.cols(); ++column) {
      // A column the summary leaves without a title is not shown as one.
      if (trimmed(grid.cell(0, column)).empty()) continue;
      bool filled = false;
      for (int r = 1; r < grid.rows() && !filled; ++r) filled = !trimmed(grid.cell(r, column)).empty();
      EXPECT_TRUE(filled) << "column " << column << " '" << grid.cell(0, column) << "' is empty in every row";
    }
    app.unload(*window);
    app.unload(*mask);
    app.run_until_idle();
  }
}

// The number the user confirms is the number of notices the selection
// handed to the printing finds.
TEST_F(ImmediateRunScenario, TheFormalNoticesCountedAreThoseSelected) {
  std::optional<ArrearsNoticeRun> handed;
  services->arrears_notices = [&handed](const ArrearsNoticeRun& run) { handed = run; };
  auto mask = open_menu_job(17);
  type(*mask, {{10, "16122026"}, {1, "2"}});
  // "Con Mora" ticked, as the mask opens.
  constexpr const char* kSelection = "$cursor=ExtDiff(,,2,,'16122026',$true,'16122026');";
  const std::size_t selected = rows(kSelection).size();
  ASSERT_GT(selected, 0u);
  expect_box("Verranno preparate " + std::to_string(selected) + " diffide. Continuo ? ");
  run(*mask);
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(handed->statement, kSelection);
  EXPECT_TRUE(mask->loaded());
}

// Only the date of the request typed, every other filter passed with Tab:
// the notices of every customer and category.
TEST_F(ImmediateRunScenario, TheFormalNoticesWithUntouchedFiltersCoverEveryCustomer) {
  std::optional<ArrearsNoticeRun> handed;
  services->arrears_notices = [&handed](const ArrearsNoticeRun& run) { handed = run; };
  auto mask = open_menu_job(17);
  for (int step = 0; step < 15; ++step) {
    if (mask->Fendrix1(10).has_focus()) driver.type("16122026");
    driver.press(brenvox::forms::vk::kTab);
  }
  constexpr const char* kSelection = "$cursor=ExtDiff(,,,,'16122026',$true,'16122026');";
  const std::size_t selected = rows(kSelection).size();
  ASSERT_GT(selected, 1u);
  expect_box("Verranno preparate " + std::to_string(selected) + " diffide. Continuo ? ");
  run(*mask);
  ASSERT_TRUE(handed.has_value());
  EXPECT_EQ(handed->statement, kSelection);
}

}  // namespace
}  // namespace tavrel::requests
