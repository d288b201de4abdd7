// The customer form's toolbar on the recording double: its buttons, which
// key opens what under which precondition, the cash desk's preparation,
// the texts the presumed reading and the meter replacement send, and the
// fiscal-code program's command line with a recording program starter.
#include <gtest/gtest.h>

#include "app/customers/cash_desk_opening.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/fiscal_code_command.h"
#include "app/customers/tests/customer_commands_fixture.h"
#include "app/records/record_messages.h"
#include "platform/forms/bars.h"

namespace tavrel::customers::testing {
namespace {

using brenvox::corvinde::testing::ScriptedProgram;

TEST_F(CustomerCommandsTest, TheToolbarHasItsFifteenButtonsAndAClickRunsTheKey) {
  auto& bar = form->get<brenvox::forms::Toolbar>("Toolbar1");
  ASSERT_EQ(bar.count(), 15);
  struct Case {
    int number;
    const char* key;
    int image;
    const char* tooltip;
  };
  const Case cases[] = {{1, "Contratto", 1, "Stampa Modulo Contratto"},
                        {6, "Fattura", 14, "Emissione Fattura "},
                        {13, "Codice Fiscale", 13, "Genera Codice Fiscale"},
                        {14, "Vuoto1", 15, ""},
                        {15, "Vuoto2", 0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(bar.button(c.number).key, c.key);
    EXPECT_EQ(bar.button(c.number).image, c.image);
    EXPECT_EQ(bar.button(c.number).tooltip, c.tooltip);
    // Image 0 means a button without a picture, as for Vuoto2, so there is nothing to find in the
    // image list.
    if (c.image) {
      EXPECT_NE(bar.image_list()->image(c.image), nullptr);
    }
  }

  // "Vuoto1" shows and hides the customer id.
  const bool shown = form->Fendrix1(27).visible();
  bar.click_button(14);
  EXPECT_EQ(form->Fendrix1(27).visible(), !shown);
  bar.click_button(14);
  EXPECT_EQ(form->Fendrix1(27).visible(), shown);
}

TEST_F(CustomerCommandsTest, KeysWithoutACommandDoNothing) {
  for (const char* name : {"MaskSel", "MaskEstr", "MaskCont", "MaskFint"}) add_stand_in_mask(name);
  // Code, bill row and selection are set so that a matching command would find what it needs; if
  // nothing opens and nothing is sent, it is the key that was not accepted.
  set_code(12);
  fill_grid(1, {{"", "", "7"}});
  state.SelectedRow = 1;
  // Keys match exactly, including case and trailing space: fattura is not Fattura and Nota credito
  // is not Nota Credito. Vuoto2 belongs to a button of the toolbar, but has no command.
  for (const char* key : {"Vuoto2", "", "fattura", "Nota credito", "Scheda "}) {
    SCOPED_TRACE(key);
    const bool id_shown = form->Fendrix1(27).visible();
    run_customer_command(*form, key);
    app.run_until_idle();
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(api.sent.empty());
    EXPECT_EQ(form->Fendrix1(27).visible(), id_shown);
  }
}

// Which masks open, with which job, by the preconditions of each key.
TEST_F(CustomerCommandsTest, MasksOpenOnlyWhenTheirPreconditionHolds) {
  for (const char* name : {"MaskSel", "MaskEstr", "MaskCont", "MaskFint"}) add_stand_in_mask(name);
  struct Case {
    const char* key;
    std::int16_t record_mode;
    double code;
    bool bills_shown;
    int selected_row;
    const char* opens;  // nullptr for nothing
    int job;            // RequestCode afterwards; 99 stands for "untouched"
    bool told = false;  // the user hears why nothing opens
  };
  // Estratto opens even on a new record with code 0. Nota Credito needs the bill grid shown, else
  // nothing happens, and a chosen row, else a box tells the user. Fattura and FatInte do not open
  // on a new record, while Combinato does. Code 0 stops Fattura and Combinato, and -3 stops
  // Contabili.
  const Case cases[] = {
      {"Estratto", records::record_mode::kNew, 0, false, 0, "MaskEstr", 99},
      {"Nota Credito", 1, 12, true, 1, "MaskSel", 8},
      {"Nota Credito", 1, 12, false, 1, nullptr, 99},
      {"Nota Credito", 1, 12, true, 0, nullptr, 99, true},
      {"Fattura", 1, 12, false, 0, "MaskSel", 7},
      {"Fattura", 1, 0, false, 0, nullptr, 99},
      {"Fattura", records::record_mode::kNew, 12, false, 0, nullptr, 99},
      {"Combinato", records::record_mode::kNew, 12, false, 0, "MaskSel", 18},
      {"Combinato", 1, 0, false, 0, nullptr, 99},
      {"FatInte", 1, 12, false, 0, "MaskFint", 99},
      {"FatInte", records::record_mode::kNew, 12, false, 0, nullptr, 99},
      {"Contabili", 1, 12, false, 0, "MaskCont", 99},
      {"Contabili", 1, -3, false, 0, nullptr, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " mode " + std::to_string(c.record_mode) + " code " + std::to_string(c.code));
    made.clear();
    state.RecordMode = c.record_mode;
    // 5 and 99 are marks to recognise afterwards. Opening MaskSel replaces both, with 0 and the
    // job: 8 for Nota Credito, 7 for Fattura, 18 for Combinato. The other masks leave them alone.
    state.ServerMode = 5;
    state.RequestCode = 99;
    set_code(c.code);
    fill_grid(1, {{"", "", "7"}});
    // Set after fill_grid, which itself makes the grid visible.
    form->Grid1(1).set_visible(c.bills_shown);
    form->Grid1(1).set_row(c.selected_row);
    state.SelectedGrid = 1;
    state.SelectedRow = c.selected_row;
    if (c.told) expect_box(kChooseBill);
    run_customer_command(*form, c.key);
    app.run_until_idle();
    EXPECT_EQ(made, c.opens ? std::vector<std::string>{c.opens} : std::vector<std::string>{});
    EXPECT_EQ(state.RequestCode, c.job);
    EXPECT_EQ(state.ServerMode, c.job != 99 ? 0 : 5);
  }
}

// Windows this version does not have say so and leave the state alone.
TEST_F(CustomerCommandsTest, MissingWindowsSayTheyAreNotAvailable) {
  set_code(12);
  for (const char* key : {"Estratto", "Fattura", "Combinato", "Contabili", "FatInte"}) {
    SCOPED_TRACE(key);
    // These values must survive. SelectedRowId would be 0 if the cash desk had been prepared
    // before its window was found to be missing.
    state.ServerMode = 5;
    state.RequestCode = 3;
    state.SelectedRowId = 44;
    expect_box(records::kWindowNotAvailable);
    run_customer_command(*form, key);
    app.run_until_idle();
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(state.ServerMode, 5);
    EXPECT_EQ(state.RequestCode, 3);
    EXPECT_EQ(state.SelectedRowId, 44);
  }
}

class CustomerCashDeskTest : public CustomerCommandsTest {
 protected:
  records::DataForm& open_cash_desk() {
    // Prepares a mask directly, without the toolbar command and its preconditions. masks keeps it
    // alive, since only a reference is returned.
    auto mask = make_form(kFiveFieldMask);
    masks.push_back(mask);
    prepare_cash_desk(*mask, *form);
    app.run_until_idle();
    return *mask;
  }
};

TEST_F(CustomerCashDeskTest, AChosenBillGivesItsAmountDueAndId) {
  state.CompanyRecord.cod06 = 31;
  state.OperatorCode = 7;
  form->Fendrix1(4).set_valore(*FormValue::date({2026, 12, 16}));
  // Figures are in Italian notation, a dot for thousands and a comma for decimals: 1.234,56 - 0,00
  // - 234,56 = 1000,00 due, and the id 1.017 is 1017.
  fill_grid(1, {{"", "", "A/12", "", "03/02/2025", "", "", "1.234,56", "0,00", "234,56", "1.017"}});
  form->Grid1(1).set_row(1);
  // Not the bill's id, only a sign that a bill is selected; the preparation replaces it with 1017
  // from the row.
  state.SelectedRowId = 5;

  records::DataForm& mask = open_cash_desk();
  EXPECT_EQ(mask.caption(), "Movimento contabile su documento n.A/12 del 03/02/2025");
  EXPECT_EQ(mask.Fendrix1(1).valore(), FormValue::real(1000));
  EXPECT_EQ(state.SelectedRowId, 1017);
  EXPECT_EQ(state.TotalToPay, "1000");
  EXPECT_EQ(mask.Fendrix1(2).valore(), form->Fendrix1(4).valore());
  EXPECT_EQ(mask.Fendrix1(3).valore(), form->Fendrix1(4).valore());
  EXPECT_EQ(mask.Fendrix1(0).input(), "31");
  EXPECT_EQ(mask.Fendrix1(4).input(), "7");
  EXPECT_TRUE(mask.visible());
}

TEST_F(CustomerCashDeskTest, WithoutAChosenBillTheAmountAndTotalAreLeftAlone) {
  fill_grid(1, {{"", "", "A/12", "", "03/02/2025", "", "", "10,00", "0", "0", "1017"}});
  struct Case {
    const char* name;
    int highlighted;
    std::int32_t selected_id;
    bool bills_shown;
    const char* caption;
  };
  // The caption and the amount depend on different conditions. On the header row or without a
  // selected id the caption is the general one; with the bills hidden it still names the bill, yet
  // the amount stays empty and the id becomes 0 as in the other cases.
  const Case cases[] = {
      {"header row", 0, 5, true, kGeneralMovementsCaption},
      {"no bill id", 1, 0, true, kGeneralMovementsCaption},
      {"bills hidden", 1, 5, false, "Movimento contabile su documento n.A/12 del 03/02/2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.TotalToPay = "earlier";
    form->Grid1(1).set_row(c.highlighted);
    form->Grid1(1).set_visible(c.bills_shown);
    state.SelectedRowId = c.selected_id;
    records::DataForm& mask = open_cash_desk();
    EXPECT_EQ(mask.caption(), c.caption);
    EXPECT_TRUE(mask.Fendrix1(1).valore().is_empty());
    EXPECT_EQ(state.SelectedRowId, 0);
    EXPECT_EQ(state.TotalToPay, "earlier");
  }
}

TEST(CustomerCashDeskCents, RoundsUpFromAboveHalfACent) {
  // Exactly half a cent is rounded down: 1.235 gives 1.23, and 1.2351 gives 1.24. For negative
  // amounts more than half a cent goes away from zero, so -1.236 gives -1.24.
  const std::pair<double, double> cases[] = {
      {1.234, 1.23}, {1.235, 1.23}, {1.2351, 1.24}, {-0.004, -0.0}, {-1.236, -1.24}};
  for (const auto& [amount, cents] : cases) EXPECT_DOUBLE_EQ(cash_desk_cents(amount), cents) << amount;
}

class CustomerPresumedReadingTest : public CustomerCommandsTest {
 protected:
  void SetUp() override {
    CustomerCommandsTest::SetUp();
    // The code and the date become the first three arguments of CalcPres: 123 and 16122026 twice.
    form->Fendrix1(0).set_input("123");
    form->Fendrix1(4).set_valore(*FormValue::date({2026, 12, 16}));
  }
  // Scripts CalcPres's answer to `call`: one row, the presumed reading.
  void answer(const std::string& call, const char* reading) { api.select(call, {texts({reading})}, 1); }
};

TEST_F(CustomerPresumedReadingTest, TheCallNamesTheSelectedAndTheLatestReading) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> readings;
    int selected;
    const char* call;
    int latest_row;
  };
  // The fourth argument is the selected reading's date; the last three describe the latest of the
  // other readings: its date, its value and the date again. In the second case the selected row is
  // itself the newest, so row 1 with 1.100 is taken. In the third, two readings share the latest
  // date and the first wins; 1.250,5 is sent as 1250.5.
  const Case cases[] = {
      {"newest first, second row selected",
       {{"10/06/2026", "1.250", "M1"}, {"10/01/2026", "1.100", "M1"}, {"10/06/2025", "900", "M0"}},
       2,
       "$cursor=CalcPres(123,'16122026','16122026','10012026','10062026', 1250,'10062026');",
       1},
      {"newest selected, not in row 1",
       {{"10/01/2026", "1.100", "M1"}, {"10/06/2026", "1.250", "M2"}, {"10/06/2025", "900", "M0"}},
       2,
       "$cursor=CalcPres(123,'16122026','16122026','10062026','10012026', 1100,'10012026');",
       1},
      {"oldest first, first of two latest taken",
       {{"10/06/2025", "900", "M0"}, {"10/06/2026", "1.250,5", "M1"}, {"10/06/2026", "1.300", "M2"}},
       1,
       "$cursor=CalcPres(123,'16122026','16122026','10062025','10062026', 1250.5,'10062026');",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    forget_programs();
    fill_grid(2, c.readings);
    state.SelectedRow = c.selected;
    state.ReloginFlag = false;
    answer(c.call, "1.400");
    run_customer_command(*form, "Consumo");
    app.run_until_idle();
    ASSERT_FALSE(programs().empty());
    EXPECT_EQ(programs().front(), c.call);
    EXPECT_EQ(state.Corvinde1->Tipo, 0);
    // The selection moves from the reading the user chose to the latest of the others.
    EXPECT_EQ(state.SelectedRow, c.latest_row);
    EXPECT_TRUE(state.ReloginFlag);
    EXPECT_EQ(state.EditingGrid, 2);
    // The fields for the new reading are filled from three places: the date of the form, the
    // answer 1.400 without its dot, and the third column of the latest reading's row, M1 in the
    // third case.
    EXPECT_EQ(form->Fendrix2(23).input(), "16122026");
    EXPECT_EQ(form->Fendrix2(24).input(), "1400");
    EXPECT_EQ(form->Fendrix2(25).input(), c.readings[std::size_t(c.latest_row - 1)][2]);
  }
}

TEST_F(CustomerPresumedReadingTest, AReadingBeyondSixteenBitsIsKeptWhole) {
  // A signed sixteen-bit number ends at 32767, an unsigned one at 65535. Both 99000 in the call
  // and 104200 in the answer lie above; cut to sixteen bits, 104200 would become 38664.
  fill_grid(2, {{"10/06/2026", "99.000", "M1"}, {"10/01/2026", "98.000", "M1"}});
  state.SelectedRow = 2;
  answer("$cursor=CalcPres(123,'16122026','16122026','10012026','10062026', 99000,'10062026');", "104.200");
  run_customer_command(*form, "Consumo");
  app.run_until_idle();
  EXPECT_EQ(form->Fendrix2(24).input(), "104200");
}

TEST_F(CustomerPresumedReadingTest, NothingHappensWithoutTwoReadingsOrASelectedOne) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> readings;
    int selected;
    bool shown = true;
  };
  const std::vector<std::vector<std::string>> two = {{"10/06/2026", "1.250", "M1"}, {"10/01/2026", "1.100", "M1"}};
  // Each case breaks one condition: at least two readings, a selected row that holds a reading, a
  // visible grid, and a selected date that can be read.
  const Case cases[] = {
      {"one reading", {{"10/06/2026", "1.250", "M1"}}, 1},
      {"selection on the header", two, 0},
      {"selection beyond the rows", two, 3},
      {"grid hidden", two, 1, false},
      {"selected date no date", {{"10/06/2026", "1.250", "M1"}, {"abc", "1.100", "M1"}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_grid(2, c.readings);
    form->Grid1(2).set_visible(c.shown);
    state.SelectedRow = c.selected;
    state.ReloginFlag = false;
    run_customer_command(*form, "Consumo");
    app.run_until_idle();
    EXPECT_TRUE(api.sent.empty());
    EXPECT_FALSE(state.ReloginFlag);
    // Unlike a run that sends the call, an abandoned one leaves the selection where it was.
    EXPECT_EQ(state.SelectedRow, c.selected);
  }
  // A customer code that is no number never reaches the call.
  fill_grid(2, two);
  // The readings and the selection now meet the conditions above, so only the customer code can
  // hold the call back.
  state.SelectedRow = 1;
  form->Fendrix1(0).set_input("1);drop");
  run_customer_command(*form, "Consumo");
  EXPECT_TRUE(api.sent.empty());
}

}  // namespace
}  // namespace tavrel::customers::testing
