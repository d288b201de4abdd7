// The cash desk on the recording double: the spread of one amount over the
// ticked bills and the amount texts Incasso takes, the Incasso calls and
// event statements a registration sends, the questions when the amount
// differs from the chosen bill's, the date windows, and a failed Incasso
// that stops the registration before anything else is written.
#include "app/customers/cash_desk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/customers/cash_desk_opening.h"
#include "app/customers/cash_desk_registration.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/tests/customer_commands_fixture.h"
#include "platform/forms/choice_buttons.h"
#include "platform/forms/list_box.h"

namespace tavrel::customers {
namespace {

using brenvox::controls::Decimal;
using records::testing::MsgAnswer;
using testing::FormValue;
using testing::Texts;

// Amounts here are whole cents with two decimals: cents(3010) is 30.10.
Decimal cents(std::int64_t units) { return Decimal{units, 2}; }

TEST(CashDeskSpread, AmountsOverTheTickedBills) {
  // line is the index in the bill list, counting unticked bills too; remainder marks the entry for
  // money left over once the ticked bills are paid.
  struct Posted {
    std::size_t line;
    const char* text;
    bool remainder;
  };
  const struct {
    const char* name;
    Decimal amount;
    std::vector<std::int64_t> dues;
    std::vector<bool> ticked;
    std::vector<Posted> posted;
  } cases[] = {
      {"exact spread, no remainder", cents(10000), {3010, 5020, 1970}, {true, true, true},
       {{0, " 30.1", false}, {1, " 50.2", false}, {2, " 19.7", false}}},
      {"the last bill in part", cents(10000), {3000, 5000, 4000}, {true, true, true},
       {{0, " 30", false}, {1, " 50", false}, {2, "020", false}}},
      {"a remainder on the last ticked bill", cents(15000), {3000, 5000, 4000}, {true, true, true},
       {{0, " 30", false}, {1, " 50", false}, {2, " 40", false}, {2, "030", true}}},
      {"unticked bills and those after the amount ran out", cents(4000), {3000, 2000, 5000, 100},
       {true, false, true, true},
       {{0, " 30", false}, {2, "010", false}}},
      {"fractions of one", cents(100), {50, 70}, {true, true}, {{0, " 0.5", false}, {1, "0.5", false}}},
      {"nothing ticked", cents(10000), {3000}, {false}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OpenBill> bills;
    for (std::int64_t due : c.dues) bills.push_back({std::int32_t(bills.size() + 1), cents(due)});
    const std::vector<Collection> spread = spread_collection(c.amount, bills, c.ticked);
    ASSERT_EQ(spread.size(), c.posted.size());
    for (std::size_t i = 0; i < spread.size(); ++i) {
      EXPECT_EQ(spread[i].line, c.posted[i].line);
      // A bill paid in full has a space before its amount, a part payment or remainder a zero:
      // 30.10 in full is " 30.1", 20 in part is "020". Trailing zeros are dropped, and 0.5 in part
      // is "0.5", not "00.5".
      EXPECT_EQ(collection_amount_text(spread[i].amount, spread[i].paid_in_full), c.posted[i].text);
      EXPECT_EQ(spread[i].remainder, c.posted[i].remainder);
    }
  }
}

TEST(CashDeskSpread, IncassoStatement) {
  // The amount text goes into the statement as it is, space included, while the padding before the
  // customer id is removed: "  40" becomes 40.
  IncassoCall call{"5", " 30.1", "16122026", "16122026", "  40", 501, 7};
  EXPECT_EQ(incasso_statement(call), "Incasso(5, 30.1,'16122026','16122026',40,501,7);");
  // A registration date that is not eight characters leaves its argument empty.
  call.registration_date = "";
  // Neither quotes nor a date remain between the commas, so the later arguments keep their places.
  EXPECT_EQ(incasso_statement(call), "Incasso(5, 30.1,'16122026',,40,501,7);");
}

constexpr const char* kEngineError = "-1\"API\"@client, line 1: Divide by zero";

class CashDeskTest : public testing::CustomerCommandsTest {
 protected:
  void SetUp() override {
    CustomerCommandsTest::SetUp();
    // The company's cod06 and the operator code come back as the first and last arguments of the
    // Incasso calls: 5 and 7.
    state.CompanyRecord.cod06 = 5;
    state.OperatorCode = 7;
    state.OpenCustomerForm = form.get();
    // Two different numbers identify the customer: the code 1234 goes into the event statements,
    // the id 40 into Incasso and the update of ana__ute.
    set_code(1234);
    form->Fendrix1(customer_field::kCustomerId).set_valore(FormValue::real(40));
  }

  // The customer toolbar's "Contabili", on the bill of `row` (0: none).
  CashDesk& open(int row) {
    // A completed registration has read the customer again, which the
    // double leaves empty.
    form->Fendrix1(customer_field::kSearchDate).set_valore(*FormValue::date({2026, 12, 16}));
    // The amount due is column 7 less columns 8 and 9: 60,20 - 0,00 - 10,00 = 50,20 for the second
    // bill and 0 for the fourth. The last column is the id that Incasso receives.
    fill_grid(kBillsGrid, {{"Gennaio", "2026", "11", "A", "10/01/2026", "10/02/2026", "", "30,10", "0,00", "0,00", "501"},
                           {"Febbraio", "2026", "12", "A", "10/02/2026", "10/03/2026", "", "60,20", "0,00", "10,00", "502"},
                           {"Marzo", "2026", "13", "A", "10/03/2026", "10/04/2026", "", "19,70", "0,00", "0,00", "503"},
                           {"Aprile", "2026", "14", "A", "10/04/2026", "10/05/2026", "", "5,00", "0,00", "5,00", "504"}});
    form->Grid1(kBillsGrid).set_row(row);
    // The 1 only says that a bill is selected; prepare_cash_desk puts the chosen bill's own id in
    // its place, as the 501 in the Incasso calls shows.
    state.SelectedRowId = row == 0 ? 0 : 1;
    mask = make_cash_desk(app, state, services);
    prepare_cash_desk(*mask, *form);
    app.run_until_idle();
    forget_programs();
    return *mask;
  }

  void set_amount(double amount) { mask->Fendrix1(cash_desk_field::kAmount).set_valore(FormValue::real(amount)); }

  Texts sent_starting(std::string_view start) const {
    Texts out;
    for (const std::string& text : programs())
      if (text.starts_with(start)) out.push_back(text);
    return out;
  }

  // The completed registration reads the customer again (the double has
  // no row for it), then says that it is done.
  void expect_registered() {
    expect_box("Nessun elemento trovato per la selezione richiesta");
    expect_box("Movimento registrato.");
  }

  // Keeps the desk alive after it unloads: the tests still read its receipt lines through the
  // reference that open() returned.
  std::shared_ptr<CashDesk> mask;
};

TEST_F(CashDeskTest, MultipleCollectionSpreadsOverTheTickedBillsInExactDecimals) {
  CashDesk& desk = open(0);
  desk.build_open_bill_list();
  // The settled fourth bill is not listed.
  ASSERT_EQ(desk.open_bills().list_count(), 3);
  EXPECT_EQ(desk.open_bills().list(1),
            "Febbraio             | 2026|     12|A  |10/02/2026|10/03/2026|..........|     60,20|      0,00|     10,00|"
            "     50,20|");
  for (int i = 0; i < 3; ++i) desk.open_bills().person_tick(i);
  EXPECT_EQ(desk.Fendrix1(cash_desk_field::kSelectedTotal).valore(), FormValue::real(100));
  set_amount(100);

  expect_registered();
  desk.SubPrint();
  app.run_until_idle();
  // Each bill gets its own call with its own id, and the amounts have the spread's form, a leading
  // space and no trailing zeros.
  EXPECT_EQ(sent_starting("Incasso("), (Texts{"Incasso(5, 30.1,'16122026','16122026',40,501,7);",
                                             "Incasso(5, 50.2,'16122026','16122026',40,502,7);",
                                             "Incasso(5, 19.7,'16122026','16122026',40,503,7);"}));
  ASSERT_EQ(desk.receipt_lines().list_count(), 3);
  EXPECT_TRUE(desk.receipt_lines().list(2).ends_with("|     19,70|     19,70|"));
  EXPECT_FALSE(desk.loaded());
  EXPECT_EQ(state.SelectedRowId, 0);
}

TEST_F(CashDeskTest, MultipleCollectionWithNoBillTickedIsRefused) {
  CashDesk& desk = open(0);
  // Building the list is what makes this a multiple collection. APaymentOnNoBillHasNoBillLine
  // leaves the step out, and there the same choice of no bill is posted with bill id 0.
  desk.build_open_bill_list();
  set_amount(100);
  expect_box("Non \xE8 stato selezionato nessun documento!! Impossibile continuare la registrazione");
  desk.SubPrint();
  EXPECT_EQ(sent_starting("Incasso("), Texts{});
  EXPECT_TRUE(desk.loaded());
}

TEST_F(CashDeskTest, AnAmountOtherThanTheBillsAsksFirst) {
  constexpr const char* kBelow = "L'importo digitato \xE8 minore del totale a pagare, Proseguo ?";
  constexpr const char* kAbove = "L'importo digitato \xE8 maggiore del totale a pagare, Proseguo ?";
  // The chosen bill has 30.10 due: the same amount asks nothing, 20 asks as too low, 45.5 as too
  // high, and after a question only a yes sends the Incasso. Here the amount has two decimals and
  // no leading space, 20.00, unlike in the spread.
  const struct {
    double amount;
    const char* question;
    MsgAnswer answer;
    const char* incasso;
  } cases[] = {
      {30.1, nullptr, MsgAnswer::yes, "Incasso(5,30.10,'16122026','16122026',40,501,7);"},
      {20, kBelow, MsgAnswer::yes, "Incasso(5,20.00,'16122026','16122026',40,501,7);"},
      {20, kBelow, MsgAnswer::no, nullptr},
      {45.5, kAbove, MsgAnswer::yes, "Incasso(5,45.50,'16122026','16122026',40,501,7);"},
      {45.5, kAbove, MsgAnswer::no, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    CashDesk& desk = open(1);
    EXPECT_EQ(state.TotalToPay, "30,1");
    set_amount(c.amount);
    if (c.question) expect_box(c.question, c.answer);
    if (c.incasso) expect_registered();
    desk.SubPrint();
    app.run_until_idle();
    EXPECT_EQ(sent_starting("Incasso("), c.incasso ? Texts{c.incasso} : Texts{});
    // A refusal leaves the desk open, a registration closes it.
    EXPECT_EQ(desk.loaded(), c.incasso == nullptr);
    if (c.incasso) {
      // The receipt line is the chosen bill's with the amount collected.
      ASSERT_EQ(desk.receipt_lines().list_count(), 1);
      EXPECT_TRUE(desk.receipt_lines().list(0).starts_with("Gennaio              | 2026|     11|A  |"));
    } else {
      desk.unload();
    }
  }
}

TEST_F(CashDeskTest, APaymentOnNoBillHasNoBillLine) {
  CashDesk& desk = open(0);
  set_amount(12.5);
  expect_registered();
  desk.SubPrint();
  app.run_until_idle();
  EXPECT_EQ(sent_starting("Incasso("), Texts{"Incasso(5,12.50,'16122026','16122026',40,0,7);"});
  EXPECT_EQ(desk.receipt_lines().list_count(), 0);
}

TEST_F(CashDeskTest, EventsAndTheLegalFlagFollowTheIncasso) {
  CashDesk& desk = open(1);
  set_amount(30.1);
  desk.Fendrix1(cash_desk_field::kFirstEvent).set_valore(FormValue::real(12));
  desk.Fendrix1(cash_desk_field::kSecondEventRemoved).set_valore(FormValue::real(9));
  desk.clear_legal_flag().set_value(true);
  expect_registered();
  desk.SubPrint();
  app.run_until_idle();
  const Texts sent = programs();
  // The Incasso comes first, then event 12 is inserted, event 9 deleted and the flag cleared, with
  // nothing in between.
  const Texts expected = {"Incasso(5,30.10,'16122026','16122026',40,501,7);",
                          "Insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (1234,'16122026',7,12);",
                          "delete mov__int where intposiz==1234 and IntEv==9;",
                          "update ana__ute set utflpres='' where iuteid==40;"};
  auto first = std::find(sent.begin(), sent.end(), expected[0]);
  ASSERT_NE(first, sent.end());
  // The length is capped at what was really sent, so that too few statements fail the comparison
  // and the iterator does not pass the end.
  EXPECT_EQ(Texts(first, first + std::ptrdiff_t(std::min<std::size_t>(4, std::size_t(sent.end() - first)))),
            expected);
}

TEST_F(CashDeskTest, AFailedIncassoStopsBeforeEventsFlagAndReceipt) {
  CashDesk& desk = open(1);
  set_amount(30.1);
  desk.Fendrix1(cash_desk_field::kFirstEvent).set_valore(FormValue::real(12));
  desk.clear_legal_flag().set_value(true);
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  // The failure is tied to this one statement. Event 12 and the flag are set so that their absence
  // below means the registration stopped, not that there was nothing to write.
  api.on("Incasso(5,30.10,'16122026','16122026',40,501,7);", refused);
  expect_box(kEngineError);
  expect_box("Il movimento non \xE8 stato registrato: la registrazione si ferma qui, senza eventi n\xE9 ricevuta.");
  desk.SubPrint();
  app.run_until_idle();
  EXPECT_EQ(sent_starting("Insert mov__int"), Texts{});
  EXPECT_EQ(sent_starting("update ana__ute"), Texts{});
  EXPECT_TRUE(desk.loaded());
  EXPECT_EQ(control.Tipo, 0);
}

TEST_F(CashDeskTest, DatesOutsideTheCompanysWindows) {
  // Today is 16/12/2026; two days back and one ahead are allowed.
  state.CompanyRecord.ggdop = 2;
  // The window is counted from 16/12 and includes its ends: 14 to 17 December pass, 13 and 18 do
  // not.
  state.CompanyRecord.ggdod = 1;
  state.CompanyRecord.ggdrp = 2;
  state.CompanyRecord.ggdrd = 1;
  // Mode 0 leaves the dates unchecked, so 1 December is posted; mode 2 refuses a date outside the
  // window; mode 1 asks, and the answer decides. Each row with a box has one date outside, so one
  // box is expected.
  const struct {
    std::int16_t mode;
    int operation_day, registration_day;
    const char* box;
    MsgAnswer answer;
    bool posted;
  } cases[] = {
      {0, 1, 1, nullptr, MsgAnswer::ok, true},
      {2, 14, 17, nullptr, MsgAnswer::ok, true},
      {2, 13, 16,
       "Attenzione!! La data operazione inserita \xE8  precedente a quella consentita. Impossibile continuare la "
       "registrazione",
       MsgAnswer::ok, false},
      {2, 16, 18,
       "Attenzione!! La data registrazione inserita \xE8 di successiva a quella consentita. Impossibile continuare "
       "la registrazione",
       MsgAnswer::ok, false},
      {1, 18, 16, "Attenzione!! La data operazione inserita \xE8 successiva a quella prevista. Proseguo ?",
       MsgAnswer::yes, true},
      {1, 16, 13, "Attenzione!! La data registrazione inserita \xE8 di precedente a quella prevista. Proseguo ?",
       MsgAnswer::no, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.operation_day));
    state.CompanyRecord.cod03 = c.mode;
    // With no bill chosen there is no amount due to differ from, so the amount of 10 raises no
    // question of its own.
    CashDesk& desk = open(0);
    set_amount(10);
    desk.Fendrix1(cash_desk_field::kOperationDate).set_valore(*FormValue::date({2026, 12, c.operation_day}));
    desk.Fendrix1(cash_desk_field::kRegistrationDate).set_valore(*FormValue::date({2026, 12, c.registration_day}));
    if (c.box) expect_box(c.box, c.answer);
    if (c.posted) expect_registered();
    desk.SubPrint();
    app.run_until_idle();
    EXPECT_EQ(sent_starting("Incasso(").size(), c.posted ? 1u : 0u);
    if (desk.loaded()) desk.unload();
  }
}

}  // namespace
}  // namespace tavrel::customers
