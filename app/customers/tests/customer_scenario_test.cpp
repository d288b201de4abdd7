// The customer form on the real engine and the demonstration site, driven
// as a person would: a customer found by code, an address field changed
// and saved, a note row added, a bill deleted and the customer deleted
// behind the keyword; the database read back after each step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_grids.h"
#include "app/customers/customer_toolbar.h"
#include "app/testing/demo_site_fixture.h"
#include "app/records/checked_statement.h"
#include "app/records/detail_rows.h"
#include "app/records/duplicate_record.h"
#include "app/records/search_records.h"

namespace tavrel::customers {
namespace {

using brenvox::forms::vk::kTab;
using master_data::testing::trimmed;

constexpr const char* kKeyword = "k3y7x2m9q4w1";
// The notes' text column (grid 4, column 1) among the detail editors.
constexpr int kNoteTextEditor = 38;

class CustomerScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<CustomerServices>(
        CustomerServices{site->bars, {}, [](std::string_view typed) { return typed == kKeyword; }});
    add_customer_form_makers(site->state, *services);
  }
  records::ModuleState& state() { return site->state; }
  // Shows grid g alone, as the main toolbar's pane buttons leave it.
  static void show_only(CustomerForm& form, int g) {
    for (int other = 0; other < records::kMaxGrids; ++other) form.Grid1(other).set_visible(other == g);
  }
  // A person's click on a cell of the grid.
  void click_cell(brenvox::forms::Grid& grid, int row, int col, bool twice = false) {
    const auto [left, top] = grid.cell_origin(row, col);
    const int x = left + 30, y = top + 30;
    if (twice) {
      app.double_click(grid, x, y);
    } else {
      app.click(grid, brenvox::forms::MouseButton::left, x, y);
    }
  }

  // Made with the site; outlives the forms, which go with the site.
  std::unique_ptr<CustomerServices> services;
};

// The customer loaded, the clerk searches for it again by its code: each
// detail grid shows the same rows, none added.
TEST_F(CustomerScenario, ACustomerSearchedAgainKeepsItsGridRows) {
  auto form = open(records::form_name::kCustomers);
  search(*form, 0, "10006", 1, 1);
  // Each grid's rows, told apart by their first cell.
  const auto first_cells = [&form] {
    std::vector<std::vector<std::string>> grids;
    for (const brenvox::forms::Grid* grid : form->Grid1()) {
      std::vector<std::string> cells;
      for (int r = 0; r < grid->rows(); ++r) cells.push_back(grid->cell(r, 0));
      grids.push_back(cells);
    }
    return grids;
  };
  const auto before = first_cells();
  ASSERT_GT(form->Grid1(kBillsGrid).rows(), 3);
  driver.type_into(form->Fendrix1(0), "10006");
  driver.press(kTab);
  records::SearchRecords(*form, true, true);
  EXPECT_EQ(first_cells(), before);
}

// What names something shows as the clerk types it, what counts keeps its
// thousands points: the customer's code and a category of a thousand, a
// bill's year and document number, beside the bill's amount.
TEST_F(CustomerScenario, CodesYearsAndNumbersShowAsTypedAmountsWithTheirPoints) {
  const std::string bill = row("select min(blidpro) from testboll where blidute = 1;");
  const std::vector<std::string> changes = {
      "insert into mov__cat (cacodic, cadescr, cadatin, cadatfi) values (1000, 'GRANDI UTENZE', '01012000', "
      "'31122029');",
      "update ana__ute set utcateg = 1000 where utposiz == 10001;",
      "update testboll set blnumfa = 1234, bltotbo = 1234.5 where blidpro = " + bill + ";"};
  for (const std::string& statement : changes) {
    site->checker.TestoDal = statement;
    ASSERT_EQ(site->checker.Send(), 0) << statement;
    ASSERT_EQ(site->checker.ExecStatement(), 0) << statement;
  }
  auto form = open(records::form_name::kCustomers);
  search(*form, 0, "10001", 1, 1);
  const brenvox::forms::Grid& bills = form->Grid1(kBillsGrid);
  int at = 0;
  for (int r = 1; r < bills.rows() && at == 0; ++r)
    if (trimmed(bills.cell(r, bills_column::kBillId)) == bill) at = r;
  ASSERT_GT(at, 0) << "the bill is in the grid";
  const std::string year = row("select bl_anno from testboll where blidpro = " + bill + ";");
  ASSERT_EQ(year.size(), 4u);
  const struct {
    const char* what;
    std::string shown;
    std::string expected;
  } cases[] = {
      {"customer code", shown(*form, 0), "10001"},
      {"category", shown(*form, 23), "1000"},
      {"bill year", trimmed(bills.cell(at, 1)), year},
      {"document number", trimmed(bills.cell(at, bills_column::kDocumentNumber)), "1234"},
      {"amount", trimmed(bills.cell(at, bills_column::kAmount)), "1.234,50"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, c.expected) << c.what;
}

TEST_F(CustomerScenario, FindChangeSaveAddANoteDeleteABillAndTheCustomer) {
  auto opened = open(records::form_name::kCustomers);
  auto& form = static_cast<CustomerForm&>(*opened);

  // Found by its code, with its bills.
  search(form, 0, "10001", 1, 0);
  EXPECT_EQ(shown(form, 1), "ROSSI MARIO");
  EXPECT_EQ(form.Fendrix1(27).input(), "1");
  const std::string bills = count("testboll", "blidute = 1");
  ASSERT_EQ(form.Grid1(kBillsGrid).rows() - 1, std::stoi(bills));

  // Searched again as loaded, on the reference day the form shows, the
  // position is found: its validity ends on 31/12/2029, the open mark.
  ASSERT_FALSE(form.Fendrix1(4).input().empty());
  records::SearchRecords(form, true, true);
  EXPECT_EQ(form.Fendrix1(27).input(), "1");

  // The civic number changed and saved.
  // The loaded text fills the field to its width: the person erases it
  // before typing. Leaving the municipality field, where the search left
  // the focus, moves the focus on past the clicked field: a second click
  // brings it back.
  driver.click(form.Fendrix1(12));
  if (form.focused() != &form.Fendrix1(12)) driver.click(form.Fendrix1(12));
  ASSERT_EQ(form.focused(), &form.Fendrix1(12));
  form.Fendrix1(12).set_input("");
  driver.type("12B");
  driver.press(kTab);
  save(form);
  EXPECT_EQ(row("select utsitci from ana__ute where iuteid = 1;"), "12B");

  // A note added on the notes grid: a double-click opens an empty line.
  show_only(form, kNotesGrid);
  click_cell(form.Grid1(kNotesGrid), 1, 1, true);
  ASSERT_TRUE(state().GridEditorsShown[kNotesGrid]);
  driver.type_into(form.Fendrix2(kNoteTextEditor), "CHIAMARE PRIMA DI PASSARE");
  driver.press(kTab);
  expect_box("Aggiorno " + form.Grid1(kNotesGrid).tooltip() + " ?");
  records::SaveGridRow(form, state().EditingGrid, state().ReloginFlag);
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_EQ(rows("select notnot from ute__not where notute = 10001;"),
            std::vector<std::string>{"CHIAMARE PRIMA DI PASSARE"});

  // The first bill clicked and deleted with what hangs on it.
  show_only(form, kBillsGrid);
  brenvox::forms::Grid& grid = form.Grid1(kBillsGrid);
  click_cell(grid, 1, 0);
  const std::string shown_id = master_data::testing::trimmed(grid.cell(1, bills_column::kBillId));
  const std::string id = std::to_string(std::stoi(shown_id));  // ids stay below a thousand here
  expect_box("Confermi cancellazione bolletta id = " + shown_id + " e tutti i movimenti collegati");
  form.SubCut();
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_EQ(count("testboll", "blidpro = " + id), "0");
  EXPECT_EQ(count("mov__bol", "blidpro = " + id), "0");
  EXPECT_EQ(count("mov__cnt", "ctblpro = " + id), "0");
  EXPECT_EQ(count("testboll", "blidute = 1"), std::to_string(std::stoi(bills) - 1));
  EXPECT_EQ(grid.rows() - 1, std::stoi(bills) - 1) << "the customer is read again";

  // The customer deleted: no row grid shown, so the keyword is asked.
  show_only(form, kConsumptionGrid);
  driver.input.answers.push_back(kKeyword);
  expect_box("Confermi cancellazione utente Posizione = 10001, validit\xE0 dal " + shown(form, 5) + " al " +
             shown(form, 6) + " e tutti i movimenti collegati");
  form.SubCut();
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_EQ(count("ana__ute", "iuteid = 1"), "0");
  EXPECT_EQ(count("testboll", "blidute = 1"), "0");
  EXPECT_EQ(count("mov__cnt", "ctidute = 1"), "0");
  EXPECT_EQ(count("ute__not", "notute = 10001"), "0");
  EXPECT_EQ(count("mov__let", "ltposiz = 10001"), "0");
  EXPECT_EQ(form.Fendrix1(27).input(), "") << "the deleted customer left the form";
  EXPECT_EQ(count("ana__ute", "iuteid = 2"), "1") << "the other customers stay";
}

// "Sostituzione" on a demonstration customer with a new meter entered beside
// its active one: the active meter (open until 31/12/2029, as the site
// makes it) is retired, the entered row removed and the meters form opened
// on it with the new meter's data; the clerk's Duplica then moves the
// customer to the new serial and records both readings.
TEST_F(CustomerScenario, AMeterReplacedFromTheCustomerForm) {
  auto opened = open(records::form_name::kCustomers);
  auto& form = static_cast<CustomerForm&>(*opened);
  ASSERT_TRUE(records::run_checked(
      site->checker,
      "insert into mov__con (cnmatco, cncalib, cndatin, cnsfere, cncodpr, cnannop, cnflag, cnposiz, cnpresa, User, "
      "DatAgg) values ('NEW003', 20, '16122026', 6, 2, 2026, '#', 10003, 3, 'demo', '16122026');"));
  search(form, 0, "10003", 1, 0);
  show_only(form, kMetersGrid);
  ASSERT_EQ(form.Grid1(kMetersGrid).rows(), 3);

  run_customer_command(form, "Sostituzione");
  app.run_until_idle();
  EXPECT_EQ(row("select cnflag from mov__con where cnmatco = 'VS100003';"), "S");
  EXPECT_EQ(count("mov__con", "cnmatco = 'NEW003'"), "0");
  std::shared_ptr<brenvox::forms::Form> meters;
  for (const auto& window : app.forms())
    if (window->name() == "Misuratori" && window->loaded()) meters = window;
  ASSERT_NE(meters, nullptr);
  auto& meter = static_cast<records::DataForm&>(*meters);
  EXPECT_EQ(master_data::testing::trimmed(meter.Fendrix1(0).input()), "NEW003");

  fill(meter, {{9, "20122026"}, {12, "900"}, {13, "0"}});
  expect_box("Aggiorno Misuratori ?");
  expect_box("Aggiorno Misuratori ?");
  records::DuplicateRecord(meter);
  EXPECT_EQ(driver.boxes.pending(), 0u);
  EXPECT_EQ(row("select utmatco, utdatfi from ana__ute where utposiz = 10003;"), "NEW003|31/12/2029");
  EXPECT_EQ(rows("select cnmatco, cndatfi, cnflag from mov__con where cnposiz = 10003 order by cndatin;"),
            (std::vector<std::string>{"VS100003|20/12/2026|S", "NEW003|31/12/2029|A"}));
  EXPECT_EQ(rows("select ltdata, ltletmc, ltmatri from mov__let where ltposiz = 10003 and ltdata >= '20122026' "
                 "order by ltdata;"),
            (std::vector<std::string>{"20/12/2026|900|VS100003", "21/12/2026|0|NEW003"}));
}

}  // namespace
}  // namespace tavrel::customers
