// The customer form's grid events on the recording double: what a click
// selects, what a double-click on each grid and bills column sends and
// opens, the right click's row edit, Ctrl's copy and the editors following
// a scroll.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/customers/bill_viewer.h"
#include "app/customers/customer_grids.h"
#include "app/customers/tests/customer_grids_fixture.h"
#include "app/records/record_messages.h"
#include "platform/forms/keys.h"

namespace tavrel::customers {
namespace {

using brenvox::corvinde::testing::ScriptedItem;
using brenvox::corvinde::testing::ScriptedProgram;
using records::testing::Texts;
using testing::CustomerGridsTest;

// Two bills as the bills grid shows them: period, year, number, suffix,
// issue date, due date, payment date, amount, credit, paid, id, category.
const std::vector<std::vector<std::string>> kBills = {
    {"1", "2026", "17", "A", "15/03/2026", "15/04/2026", "", "120,00", "0,00", "0,00", "1.234", "1"},
    {"2", "2026", "1.018", "B", "15/06/2026", "15/07/2026", "01/07/2026", "80,00", "0,00", "80,00", "98", "1"},
};

// Filling a grid leaves its last row, 3, current, so finding row 2 selected afterwards can only
// come from the click.
TEST_F(CustomerGridsTest, AClickSelectsTheRowUnderThePointer) {
  for (int g = 0; g < records::kMaxGrids; ++g) {
    fill(g, {{"a"}, {"b"}, {"c"}});
    // No click on a grid of three rows can yield 77, so finding it again proves the id was left
    // alone.
    state.SelectedRowId = 77;
    click(g, 2, 0);
    EXPECT_EQ(state.SelectedGrid, g);
    EXPECT_EQ(state.SelectedRow, 2) << g;
    // Only the bills grid hands its row to the bill commands.
    EXPECT_EQ(state.SelectedRowId, g == kBillsGrid ? 2 : 77) << g;
  }
  EXPECT_TRUE(programs().empty());
}

TEST_F(CustomerGridsTest, TheDocumentNumberOpensTheInstallmentPlanAfterRicRate) {
  fill(kBillsGrid, kBills);
  // The plan form sees button 5 offered for its print while it is made.
  master_data::testing::RecordedButton print_while_made;
  std::shared_ptr<records::DataForm> plan;
  // The maker runs in the middle of the double-click, the one moment the print button can be seen
  // offered: it is hidden again before the double-click returns. It captures the locals by
  // reference, so they must outlive the opening. The streets form stands in for the plan, which
  // explains the caption checked at the end.
  state.data_form_makers[kInstallmentPlanForm] = [&](brenvox::forms::Application&, records::ModuleState&) {
    print_while_made = bars.buttons[master_data::toolbar_item::kPrint];
    return plan = make_form(records::testing::kStreetsForm);
  };
  double_click(kBillsGrid, 1, bills_column::kDocumentNumber);
  // The grid shows the id as 1.234; the thousands point has to go before the id enters the program
  // text.
  EXPECT_EQ(programs(), Texts{"$cursor=RicRate( 1234);"});
  EXPECT_EQ(control.Tipo, 0);
  EXPECT_TRUE(print_while_made.visible);
  EXPECT_EQ(print_while_made.tooltip, kPrintPlanTooltip);
  EXPECT_FALSE(bars.buttons[master_data::toolbar_item::kPrint].visible) << "button 5 is hidden again";
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->caption(), "Archivio Strade");
}

TEST_F(CustomerGridsTest, WithoutThePlanFormRicRateRunsAndTheOperatorIsTold) {
  // With no maker registered the opening fails only after the program has run, so the program is
  // still expected below, along with the message box.
  state.data_form_makers.erase(kInstallmentPlanForm);
  fill(kBillsGrid, kBills);
  expect_box(records::kWindowNotAvailable);
  double_click(kBillsGrid, 2, bills_column::kDocumentNumber);
  EXPECT_EQ(programs(), Texts{"$cursor=RicRate( 98);"});
  EXPECT_FALSE(bars.buttons[master_data::toolbar_item::kPrint].visible);
}

TEST_F(CustomerGridsTest, AFailedRicRateOpensNoPlan) {
  fill(kBillsGrid, kBills);
  ScriptedProgram failing;
  failing.fails = true;
  // The failure is tied to the exact program text, including the space before the id, so it must
  // match what the double-click on row 1 sends.
  api.on("$cursor=RicRate( 1234);", failing);
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  // The state is recorded beforehand because a failed run must leave the button as it was, whether
  // shown or hidden.
  const bool print_shown = bars.buttons[master_data::toolbar_item::kPrint].visible;
  double_click(kBillsGrid, 1, bills_column::kDocumentNumber);
  EXPECT_EQ(control.Tipo, 0);
  EXPECT_EQ(bars.buttons[master_data::toolbar_item::kPrint].visible, print_shown) << "button 5 untouched";
}

TEST_F(CustomerGridsTest, TheBillIdShowsWhoProducedTheDocumentAndItsKind) {
  const struct {
    const char* kind;
    const char* ending;
  } cases[] = {
      {"B", " Tipo: Fattura con pagamento domiciliato"},
      {"C", " Tipo: Fattura"},
      {"N", " Tipo: Nota di credito"},
      {"P", " Tipo: Fattura con pagamento a mezzo CCP"},
      {"X", " Tipo: Rata"},
      {"Y", " Tipo: Perdita su credito"},
      {"Q", " Tipo: "},
  };
  fill(kBillsGrid, kBills);
  const std::string query = "select user,datagg,bltippa from testboll where blidpro== 98 for extract;";
  for (const auto& c : cases) {
    // The answer is scripted anew in every pass, since only the kind letter changes while the
    // query text stays the same. Q, a letter with no description, must still give a box, ending
    // after the label.
    api.select(query, {{ScriptedItem::text("mario"), ScriptedItem::text("01/07/2026"), ScriptedItem::text(c.kind)}},
               3);
    expect_box(std::string("Documento n.  1018 B del 15/06/2026 elaborato da mario il 01/07/2026") + c.ending);
    // Clears the query of the previous pass, so that the comparison below expects exactly one.
    forget_programs();
    double_click(kBillsGrid, 2, bills_column::kBillId);
    EXPECT_EQ(programs(), Texts{query}) << c.kind;
  }
}

TEST_F(CustomerGridsTest, OtherBillColumnsOpenTheDetailOrTheMovementsAndFindTheConsumptionRow) {
  // The consumption rows with the id of the bill that charged them.
  const std::vector<std::vector<std::string>> consumption = {
      {"1", "", "", "", "", "", "", "", "", "", "98"},
      {"2", "", "", "", "", "", "", "", "", "", "1.234"},
      {"3", "", "", "", "", "", "", "", "", "", "1.234"},
      {"4", "", "", "", "", "", "", "", "", "", ""},
  };
  // Bill 1.234 stands on consumption rows 2 and 3 and the expected row is 3: with several matches
  // the last one wins. Bill 98 stands on row 1 only.
  const struct {
    int row, col;
    std::int16_t mode;
    int consumption_row;
  } cases[] = {
      {1, 0, bollette_mode::kBillLines, 3},  // the last row charged by the bill
      {1, bills_column::kPaymentDate, bollette_mode::kBillMovements, 3},
      {2, 7, bollette_mode::kBillLines, 1},
  };
  for (const auto& c : cases) {
    // The order matters: fill shows only the grid it is given, so the bills must come last to
    // receive the click. Refilling the consumption grid also puts its current row back to 4, so no
    // pass can succeed on the result of the one before.
    fill(kConsumptionGrid, consumption);
    fill(kBillsGrid, kBills);
    double_click(kBillsGrid, c.row, c.col);
    EXPECT_EQ(state.BolletteMode, c.mode);
    EXPECT_EQ(grid(kConsumptionGrid).row(), c.consumption_row);
    EXPECT_EQ(grid(kConsumptionGrid).col(), kConsumptionBillId);
    // The viewer searches by the bill's id, its lines or movements newest first.
    auto* viewer = dynamic_cast<BillViewer*>(app.children().back());
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::string>& bill = kBills[std::size_t(c.row - 1)];
    // The caption takes the number as the grid shows it: row 1 gives "Dettaglio fattura n.17 del
    // 15/03/2026".
    EXPECT_EQ(viewer->caption(), c.mode == bollette_mode::kBillMovements
                                     ? std::string("Movimenti contabili")
                                     : "Dettaglio fattura n." + bill[2] + " del " + bill[4]);
    EXPECT_TRUE(viewer->Sincro);
    EXPECT_EQ(viewer->Fendrix2(0).ordinamento(), "");
    EXPECT_EQ(viewer->Fendrix2(3).ordinamento(), "D");
    std::string id = bill[10];
    // Compared as numbers, so that 1.234 in the grid equals 1234 however the field formats it.
    EXPECT_EQ(brenvox::controls::to_number(viewer->Fendrix1(0).valore()),
              brenvox::controls::parse_italian_number(id));
    // The viewer is looked up as the last child of the application, so it is closed before the
    // next pass opens its own.
    app.unload(*viewer);
  }
  // No consumption row of the bill: the search ends on the header row.
  fill(kConsumptionGrid, {{"1", "", "", "", "", "", "", "", "", "", "5"}});
  fill(kBillsGrid, kBills);
  double_click(kBillsGrid, 1, 0);
  // The fill left row 1 current, so 0 shows that the search did move it.
  EXPECT_EQ(grid(kConsumptionGrid).row(), 0);
  EXPECT_TRUE(programs().empty());
}

TEST_F(CustomerGridsTest, ADoubleClickOpensANewRowExceptOnConsumption) {
  for (int g = kReadingsGrid; g <= kMetersGrid; ++g) {
    fill(g, {{"x1", "y1"}, {"x2", "y2"}});
    grid(g).set_row(1);
    // Starts at the opposite of the expected value: true marks a new row, false the editing of an
    // existing one.
    state.ReloginFlag = false;
    double_click(g, 2, 0);
    // The double-click's first press made row 2 current.
    EXPECT_EQ(state.SelectedRow, 2) << g;
    EXPECT_TRUE(state.ReloginFlag) << g;
    EXPECT_TRUE(state.GridEditorsShown[std::size_t(g)]) << g;
    // The editors of all the grids lie in one sequence, grid after grid, so a grid's first editor
    // is the sum of the column counts of the grids before it.
    const int first = [&] {
      int n = 0;
      for (int j = 0; j < g; ++j) n += state.GridColumnCount[std::size_t(j)];
      return n;
    }();
    EXPECT_EQ(form->Fendrix2(first).input(), "") << "a new row starts empty on grid " << g;
  }
  fill(kConsumptionGrid, {{"1"}});
  double_click(kConsumptionGrid, 1, 0);
  EXPECT_FALSE(state.GridEditorsShown[kConsumptionGrid]);
  EXPECT_TRUE(programs().empty());
}

TEST_F(CustomerGridsTest, ARightClickEditsTheCurrentRowOnEveryGrid) {
  for (int g : {kConsumptionGrid, kNotesGrid}) {
    fill(g, {{"01/02/2026", "prima"}, {"01/03/2026", "seconda"}});
    // Set to true so that the right click itself has to turn it to false; row 2 is current at this
    // point, so the click must also select row 1.
    state.ReloginFlag = true;
    right_click(g, 1, 1);
    EXPECT_EQ(state.SelectedRow, 1) << g;
    EXPECT_FALSE(state.ReloginFlag) << g;
    EXPECT_TRUE(state.GridEditorsShown[std::size_t(g)]) << g;
  }
  // A left press edits nothing.
  fill(kItemsGrid, {{"1"}});
  click(kItemsGrid, 1, 0);
  EXPECT_FALSE(state.GridEditorsShown[kItemsGrid]);
}

TEST_F(CustomerGridsTest, CtrlWithAKeyCopiesTheGrid) {
  fill(kNotesGrid, {{"a", "b"}});
  // Two columns keep the expected text short: the copy takes the header row too and puts a tab
  // after every cell, the last of a row included.
  grid(kNotesGrid).set_cols(2);
  grid(kNotesGrid).set_cell(0, 0, "T1");
  grid(kNotesGrid).set_cell(0, 1, "T2");
  click(kNotesGrid, 1, 0);
  app.press_key('C');
  EXPECT_FALSE(driver.clipboard.get_text()) << "without Ctrl nothing is copied";
  app.press_key('C', brenvox::forms::kCtrlMask);
  EXPECT_EQ(driver.clipboard.get_text(), "T1\tT2\t\na\tb\t\n");
}

TEST_F(CustomerGridsTest, AScrollMovesTheEditorsOnlyWhileTheGridIsEdited) {
  fill(kNotesGrid, {{"a", "b"}});
  const int first = 11 + 12 + 5 + 9;  // the notes' first column field
  brenvox::fendrix::InputField& editor = form->Fendrix2(first);
  // The editor is hidden by hand as a probe: if it is visible after a scroll, the scroll handler
  // has placed it again.
  editor.set_visible(false);
  grid(kNotesGrid).scrolled();
  EXPECT_FALSE(editor.visible()) << "a grid that is not edited changes nothing";

  right_click(kNotesGrid, 1, 0);
  // The right click has opened the editors, so the probe must be hidden once more before the
  // scroll can prove anything.
  editor.set_visible(false);
  grid(kNotesGrid).scrolled();
  EXPECT_TRUE(editor.visible());
}

}  // namespace
}  // namespace tavrel::customers
