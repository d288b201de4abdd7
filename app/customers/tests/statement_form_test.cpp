// The statement mask and the statement form on the recording double: the
// CalcEstr call of each option, the form's caption, rows and totals, the
// Rate call of the totals in each amount form, the plan that needs a scheme
// and a count, and rows that stay those of the first fill.
#include "app/customers/statement_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/customers/customer_indexes.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/statement_mask.h"
#include "app/customers/tests/customer_commands_fixture.h"
#include "app/records/record_messages.h"
#include "app/records/tests/detail_forms.h"
#include "platform/forms/choice_buttons.h"

namespace tavrel::customers {
namespace {

using brenvox::controls::FormValue;
using records::testing::real_item;
using records::testing::ScriptedItem;
using tavrel::master_data::toolbar_item::kPrint;

// The first argument is the id 40 that SetUp puts in the customer form, and the third is its
// search date as ddmmyyyy. The ninth follows the mask's option buttons, and the last is the mask's
// field 0, sent as 0 when blank.
constexpr const char* kStatementCall = "$cursor=CalcEstr(40,,'16122026',$false,,,,,$True,0);";

// One statement row: period, year, due date, amount, interest, invoice,
// invoice date, bill id, arrears code, VAT code, taxable interest.
struct Item {
  // Amount and interest feed the totals row, and the two codes reach the Rate call of a plan. The
  // other columns of a row are fixed in statement_row, since these tests do not vary them.
  int period;
  double amount;
  double interest;
  int arrears_code;
  int vat_code;
};

std::string trimmed(std::string text) {
  // Text made of spaces alone ends up empty: find_first_not_of gives npos and the first erase
  // clears it all. In the second erase npos + 1 wraps to 0, which is valid on an empty string.
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Builds the 11 columns in the order of the grid's headings, so the order here must match theirs.
// The item's interest goes in twice, as the interest and as the taxable interest.
std::vector<ScriptedItem> statement_row(const Item& item) {
  return {ScriptedItem::integer(item.period), ScriptedItem::integer(2026), ScriptedItem::text("28/02/2026"),
          real_item(item.amount),             real_item(item.interest),    ScriptedItem::integer(77),
          ScriptedItem::text("10/01/2026"),   ScriptedItem::integer(812),  ScriptedItem::integer(item.arrears_code),
          ScriptedItem::integer(item.vat_code), real_item(item.interest)};
}

// Tests here run the customer form's command to get the mask, the mask's SubPrint to get the
// statement form, and that form's button to get a plan. The programs sent and the forms made are
// recorded along the way, and the checks read those records.
class StatementTest : public testing::CustomerCommandsTest {
 protected:
  void SetUp() override {
    CustomerCommandsTest::SetUp();
    add_customer_form_makers(state, services);
    add_stand_in_mask(kInstallmentPlanName);
    form->Fendrix1(customer_field::kCustomerId).set_valore(FormValue::real(40));
    form->Fendrix1(customer_field::kSearchDate).set_valore(*FormValue::date({2026, 12, 16}));
    // The code and the name appear in the statement's caption, while the calls carry the id: 10020
    // and 40 differ so that a mix-up of the two would show.
    form->Fendrix1(customer_field::kCode).set_valore(FormValue::real(10020));
    form->Fendrix1(customer_field::kFullName).set_text("ROSSI MARIO");
  }

  StatementMask& open_mask() {
    run_customer_command(*form, "Estratto");
    app.run_until_idle();
    auto* mask = dynamic_cast<StatementMask*>(app.find_form("MaskEstr"));
    // ASSERT_NE returns without a value, so it cannot be used in a function that returns a
    // reference.
    EXPECT_NE(mask, nullptr);
    return *mask;
  }
  // The mask's statement of these items, the form it opened.
  StatementForm& statement(const std::vector<Item>& items, const std::string& call = kStatementCall) {
    std::vector<std::vector<ScriptedItem>> rows;
    for (const Item& item : items) rows.push_back(statement_row(item));
    // The answer has to be scripted before SubPrint sends the call. The 11 is the column count of
    // statement_row.
    api.select(call, rows, 11);
    open_mask().SubPrint();
    app.run_until_idle();
    auto* shown = dynamic_cast<StatementForm*>(app.find_form("Estratto"));
    EXPECT_NE(shown, nullptr);
    return *shown;
  }
  // The plan's scheme, count and start date, then the button.
  void start_plan(StatementForm& shown, const char* scheme, const char* count, FormValue start) {
    shown.Fendrix1(1).set_valore(FormValue::real(std::stod(scheme)));
    shown.Fendrix1(2).set_valore(FormValue::real(std::stod(count)));
    shown.Fendrix1(3).set_valore(start);
    // Forgetting comes after the fields are filled and before the click, so rate_calls then holds
    // just what this click sent.
    forget_programs();
    app.click(shown.get<brenvox::forms::CommandButton>("Command1"));
    app.run_until_idle();
  }
  std::vector<std::string> rate_calls() const {
    std::vector<std::string> calls;
    for (const std::string& text : programs())
      if (text.starts_with("$cursor=Rate(")) calls.push_back(text);
    return calls;
  }
  bool sent(const std::string& text) const {
    // One copy is searched, so that begin and end belong to the same container.
    const auto ran = programs();
    return std::find(ran.begin(), ran.end(), text) != ran.end();
  }
  static std::vector<std::string> row(const StatementForm& shown, int r) {
    std::vector<std::string> cells;
    const auto& grid = shown.Grid1(0);
    for (int c = 0; c < grid.cols(); ++c) cells.push_back(trimmed(grid.cell(r, c)));
    return cells;
  }

  // A day and month of one digit show that Rate receives them without a leading zero: 5, 3, 2024.
  const FormValue kMarch5 = *FormValue::date({2024, 3, 5});
};

TEST_F(StatementTest, MaskSendsTheCallOfItsOptions) {
  const struct {
    const char* option;  // the option button chosen, none when empty
    double rule;         // 0 leaves the field blank
    const char* call;
  } cases[] = {
      {"", 0, kStatementCall},
      {"Option1", 0, kStatementCall},
      {"Option2", 0, "$cursor=CalcEstr(40,,'16122026',$false,,,,,$False,0);"},
      {"Option1", 7, "$cursor=CalcEstr(40,,'16122026',$false,,,,,$True,7);"},
      {"Option2", 12, "$cursor=CalcEstr(40,,'16122026',$false,,,,,$False,12);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    StatementMask& mask = open_mask();
    EXPECT_EQ(state.CallerForm, &mask);
    EXPECT_EQ(mask.caption(), "Calcola estratto conto");
    EXPECT_EQ(bars.buttons.at(kPrint).image, 26);
    EXPECT_EQ(bars.buttons.at(kPrint).tooltip, "Avvia calcolo estratto conto");
    if (*c.option) mask.get<brenvox::forms::OptionButton>(c.option).set_value(true);
    if (c.rule > 0) mask.Fendrix1(0).set_valore(FormValue::real(c.rule));
    // The statement's call is looked for among what is sent from here on, not among what opening
    // the mask sent.
    forget_programs();
    mask.SubPrint();
    app.run_until_idle();
    EXPECT_TRUE(sent(c.call));
    // The mask closed, and the program let it go.
    EXPECT_EQ(app.find_form("MaskEstr"), nullptr);
    EXPECT_EQ(control.Tipo, 0);
    EXPECT_EQ(state.CallerForm, nullptr);
    auto* shown = app.find_form("Estratto");
    ASSERT_NE(shown, nullptr);
    // Closed before the next case, which looks the form up by the same name and must not find this
    // one.
    app.unload(*shown);
    app.run_until_idle();
  }
}

TEST_F(StatementTest, ClosedMaskOpensNothingAndFailedStatementKeepsTheMask) {
  StatementMask& mask = open_mask();
  // Set to 1 so that the 0 expected below proves that closing the mask resets it, even when
  // SubPrint never ran.
  control.Tipo = 1;
  app.unload(mask);
  app.run_until_idle();
  EXPECT_EQ(control.Tipo, 0);
  EXPECT_EQ(app.find_form("Estratto"), nullptr);

  // The control shows the engine's error; no statement form shows another
  // result as this customer's.
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  api.on(kStatementCall, refused);
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  StatementMask& again = open_mask();
  again.SubPrint();
  app.run_until_idle();
  EXPECT_TRUE(again.loaded());
  EXPECT_EQ(app.find_form("Estratto"), nullptr);
  EXPECT_EQ(control.Tipo, 0) << "the forms' next searches ask before fetching many rows";
}

TEST_F(StatementTest, FormShowsTheRowsAndTotals) {
  StatementForm& shown = statement({{3, 100, 0.2, 0, 4}, {4, 20, 0.25, 3, 4}, {5, 3, 0, 0, 0}});
  EXPECT_EQ(shown.caption(), "Estratto Conto 10020 ROSSI MARIO");
  EXPECT_EQ(bars.buttons.at(kPrint).image, 4);
  EXPECT_EQ(bars.buttons.at(kPrint).tooltip, "Stampa estratto conto");
  // One heading row, three items and one totals row.
  ASSERT_EQ(shown.Grid1(0).rows(), 5);
  EXPECT_EQ(row(shown, 0), (std::vector<std::string>{"Periodo", "Anno", "Scadenza", "Importo", "Mora", "N.Fatt",
                                                       "Data Fatt", "Id Bolletta", "Cod.Mora", "Cod.Iva",
                                                       "Imponibile"}));
  // The totals are in the last row: 100 + 20 + 3 = 123 for the amount and 0.2 + 0.25 = 0.45 for
  // the interest.
  EXPECT_EQ(row(shown, 4)[3], "123,00");
  EXPECT_EQ(row(shown, 4)[4], "0,45");
  // The last arrears code above 0 of 0, 3, 0.
  EXPECT_EQ(row(shown, 4)[8], "3");
}

// The arguments of Rate are scheme, total, day, month, year, count, arrears code, VAT code and
// interest. The total is amount plus interest, 123 + 0.45, written after a literal 0: 0123.45. A
// total of 0.5 gives 0.5, -10 gives 0-10, and an interest of 0 gives 00.
TEST_F(StatementTest, PlanCallWritesTheTotalsAsThePartDoes) {
  const struct {
    const char* what;
    std::vector<Item> items;
    const char* scheme;
    const char* count;
    const char* call;  // empty: nothing sent
  } cases[] = {
      {"arrears codes 0, 3, 0", {{3, 100, 0.2, 0, 4}, {4, 20, 0.25, 3, 4}, {5, 3, 0, 0, 0}}, "2", "3",
       "$cursor=Rate(2,0123.45, 5, 3, 2024,3, 3, 4,0.45);"},
      {"a total below 1", {{3, 0.5, 0, 0, 0}}, "1", "2", "$cursor=Rate(1,0.5, 5, 3, 2024,2, 0, 0,00);"},
      {"a negative total", {{3, -10, 0, 0, 0}}, "1", "2", "$cursor=Rate(1,0-10, 5, 3, 2024,2, 0, 0,00);"},
      {"no count", {{3, 10, 0, 0, 0}}, "1", "0", ""},
      {"no scheme", {{3, 10, 0, 0, 0}}, "0", "3", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StatementForm& shown = statement(c.items);
    // Cleared once the statement is open, so that made holds only what the button opens.
    made.clear();
    start_plan(shown, c.scheme, c.count, kMarch5);
    if (*c.call) {
      EXPECT_EQ(rate_calls(), std::vector<std::string>{c.call});
      EXPECT_EQ(made, std::vector<std::string>{kInstallmentPlanName});
      EXPECT_EQ(bars.buttons.at(kPrint).tooltip, "Stampa piano rateizzazione");
    } else {
      EXPECT_EQ(rate_calls(), std::vector<std::string>{});
      EXPECT_TRUE(made.empty());
    }
    // The statement stays the caller whether or not a plan was opened.
    EXPECT_EQ(state.CallerForm, &shown);
    EXPECT_EQ(control.Tipo, 0);
    app.unload(shown);
    app.run_until_idle();
  }
}

TEST_F(StatementTest, EmptyStartDateSendsToday) {
  StatementForm& shown = statement({{3, 10, 0, 0, 0}});
  start_plan(shown, "1", "2", FormValue());
  // An empty start date takes the current day, here 16 December 2026. The total of 10 appears as
  // 010.
  EXPECT_EQ(rate_calls(), std::vector<std::string>{"$cursor=Rate(1,010, 16, 12, 2026,2, 0, 0,00);"});
}

// Another window's query leaves other rows in the query control; coming back
// to the statement keeps its own, and the plan is of those.
TEST_F(StatementTest, RowsOfTheFirstFillStayForThePlan) {
  StatementForm& shown = statement({{3, 100, 0.2, 0, 4}, {4, 20, 0.25, 3, 4}, {5, 3, 0, 0, 0}});
  // The foreign row is chosen to be noticed: its 999 and 9 would make a total of 1008, and a
  // refilled grid would have three rows instead of five.
  api.select("Select other rows;", {statement_row({9, 999, 9, 9, 9})}, 11);
  control.TestoDal = "Select other rows;";
  // If this query failed, the control would not hold the other rows and the checks below would
  // prove nothing.
  ASSERT_EQ(control.Send(), 0);
  control.ExecR();
  app.choose_window(*form);
  app.run_until_idle();
  // Leaving the statement and coming back activates it again, the moment at which a refill from
  // the query control would replace its rows.
  app.choose_window(shown);
  app.run_until_idle();
  EXPECT_EQ(shown.Grid1(0).rows(), 5);
  EXPECT_EQ(row(shown, 4)[3], "123,00");
  start_plan(shown, "2", "3", kMarch5);
  EXPECT_EQ(rate_calls(), std::vector<std::string>{"$cursor=Rate(2,0123.45, 5, 3, 2024,3, 3, 4,0.45);"});
  // A second click plans the same statement again.
  start_plan(shown, "2", "3", kMarch5);
  // start_plan forgets the earlier programs, so a single call here is the second click's own. The
  // list made is not cleared in between, hence its two entries.
  EXPECT_EQ(rate_calls(), std::vector<std::string>{"$cursor=Rate(2,0123.45, 5, 3, 2024,3, 3, 4,0.45);"});
  EXPECT_EQ(made.size(), 2u);
}

}  // namespace
}  // namespace tavrel::customers
