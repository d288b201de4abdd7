// The installment-plan form on the recording double: the plan Rate left in
// the current result shown with its totals row, kept when another window
// runs a query before "Genera Rate"; the hand-over batch (cursors, replaced
// bills, one "$insertrow" per plan row, the call, the removal) for a table
// of plans; No, which sends nothing; and view mode's retitled columns with
// the button hidden.
#include "app/customers/installment_plan.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_grids.h"
#include "app/customers/tests/statement_stand_in.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"
#include "platform/forms/control.h"

namespace tavrel::customers {
namespace {

using testing::kConfirmGeneration;
using testing::kStatementForm;

using records::testing::date_item;
using records::testing::real_item;
using records::testing::ScriptedItem;
using records::testing::Texts;
using Row = std::vector<std::string>;

constexpr const char* kRate = "$cursor=Rate(51,0500, 15, 1, 2027, 3, 30, 61,034.5);";
constexpr const char* kPeriod = "Select PERIO.DESCRI from PERIO where PERIO.CODICE = 80 for extract;";
constexpr const char* kDeclarations =
    "declare cursor blp;declare cursor mbr;select blidpro from testboll where $false into blp for extract;"
    "select bl_mese as mese,bl_mese as rata,bl_anno,bldatsc,bltotbo as credito,blidpro as codmor,bltotbo as "
    "impmor,blidpro as ivamor,blidpro as codint,bltotbo as impint,blidpro as ivaint from testboll where $false "
    "into mbr for extract;";
constexpr const char* kCustomerSearch =
    "Select All ANA__UTE.IUTEID,User,DatAgg from ANA__UTE where  ANA__UTE.IUTEID = 40 for extract;";
constexpr const char* kRemovals = "undeclare blp;undeclare mbr;";

// The customer form as far as this form reads it: field 27, the key.
std::string customer_form_text() {
  std::string text = "form Utenti mdi_child\ncaption \"Archivio Utenti\"\ntag \"0|#27|\"\n";
  for (int i = 0; i < 27; ++i) text += "control input_field Fendrix1 " + std::to_string(i) + "\n";
  return text + "control input_field Fendrix1 27\n  nome \"ANA__UTE.IUTEID\"\n  tipo 2\n  lunghezza 9\n"
                "  picture \"#N = #I\"\n";
}

// One plan row as Rate returns it: period, installment, due date, amount,
// interest, arrears item, VAT and taxable, interest item, VAT and taxable.
struct PlanRow {
  int installment;
  int day, month, year;
  double amount, interest;
  double arrears_taxable, interest_taxable;
};

std::vector<ScriptedItem> rate_row(const PlanRow& r) {
  return {ScriptedItem::integer(80),        ScriptedItem::integer(r.installment),
          date_item(std::uint16_t(r.year), std::uint8_t(r.month), std::uint8_t(r.day)),
          real_item(r.amount),               real_item(r.interest),
          ScriptedItem::integer(30),         ScriptedItem::integer(61),
          real_item(r.arrears_taxable),      ScriptedItem::integer(41),
          ScriptedItem::integer(61),         real_item(r.interest_taxable)};
}

class InstallmentPlanTest : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // "Genera Rate" prints the plan first: its script needs a Report folder.
    std::string folder = (std::filesystem::temp_directory_path() / "plan-print-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    std::filesystem::create_directory(folder + "/Report");
    services.site.data_folder = folder;
    customers = make_form(customer_form_text());
    customers->Fendrix1(27).set_valore(records::testing::FormValue::real(40));
    state.OpenCustomerForm = customers.get();
    statement = make_form(kStatementForm);
    api.select(kPeriod, {{ScriptedItem::text("RATEIZZAZIONE")}}, 1);
    api.select(kCustomerSearch, {{ScriptedItem::integer(40), ScriptedItem::text("op1"), ScriptedItem::null_item()}},
               3);
  }
  void TearDown() override {
    RecordsTest::TearDown();
    state.OpenCustomerForm = nullptr;
    state.CallerForm = nullptr;
    if (!services.site.data_folder.empty()) std::filesystem::remove_all(services.site.data_folder);
  }

  void statement_bills(const std::vector<std::string>& ids) { testing::list_statement_bills(statement->Grid1(0), ids); }
  // What the statement form does: Rate's rows as the current result, itself
  // as the caller, then the plan form made and loaded by its caption.
  std::shared_ptr<records::DataForm> open_plan(const std::vector<PlanRow>& plan) {
    std::vector<std::vector<ScriptedItem>> rows;
    for (const PlanRow& r : plan) rows.push_back(rate_row(r));
    state.CallerForm = statement.get();
    return open_on(kRate, rows);
  }
  // The form opened on the rows the call `text` leaves as the current result.
  std::shared_ptr<records::DataForm> open_on(const char* text, const std::vector<std::vector<ScriptedItem>>& rows) {
    api.select(text, rows, 11);
    control.Tipo = 1;
    control.TestoDal = text;
    control.Send();
    control.ExecR();
    control.Tipo = 0;
    add_customer_form_makers(state, services);
    auto plan_form = state.data_form_makers.at(kInstallmentPlanForm)(app, state);
    plan_form->set_caption(plan_form->caption());
    app.run_until_idle();
    forget_programs();
    return plan_form;
  }
  static Row row(const records::DataForm& form, int r) {
    Row cells;
    const auto& grid = form.Grid1(0);
    for (int c = 0; c < grid.cols(); ++c) cells.push_back(grid.cell(r, c));
    return cells;
  }
  static brenvox::forms::CommandButton& button(records::DataForm& form) {
    return form.get<brenvox::forms::CommandButton>("Command1");
  }
  void expect_confirmation(brenvox::MsgAnswer answer) {
    brenvox::forms::ExpectedBox box;
    box.text = kConfirmGeneration;
    box.answer = answer;
    box.icon = brenvox::MsgIcon::warning;
    box.buttons = brenvox::MsgButtons::yes_no;
    driver.boxes.expect(std::move(box));
  }
  void click_generate(records::DataForm& plan, brenvox::MsgAnswer answer) {
    expect_confirmation(answer);
    click(plan);
  }
  void click(records::DataForm& plan) {
    button(plan).on_click();
    app.run_until_idle();
  }

  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {}, {}};
  std::shared_ptr<records::DataForm> customers;
  std::shared_ptr<records::DataForm> statement;
};

const std::vector<PlanRow> kThreeInstallments{
    {1, 15, 1, 2027, 1234.5, 5, 34.5, 3.3},
    {2, 15, 2, 2027, 170, 5, 0, 3.3},
    {3, 15, 3, 2027, 170, 5.4, 0, 3.4},
};

TEST_F(InstallmentPlanTest, PlanRowsWithTheirTotalsKeptAcrossActivations) {
  statement_bills({});
  auto plan = open_plan(kThreeInstallments);
  EXPECT_TRUE(button(*plan).visible());
  EXPECT_TRUE(button(*plan).enabled());
  const auto& grid = plan->Grid1(0);
  ASSERT_EQ(grid.rows(), 5);
  EXPECT_EQ(row(*plan, 0), (Row{"Periodo", "N.Rata", "Scadenza", "Importo", "Interessi", "Voce Mora", "Iva Mora",
                               "Imponibile Mora", "Voce Int", "Iva Int", "Imponibile Interessi"}));
  EXPECT_EQ(row(*plan, 1)[2], "15/01/2027");
  EXPECT_EQ(row(*plan, 1)[3], "1.234,50");
  EXPECT_EQ(row(*plan, 4)[3], "1.574,50");
  EXPECT_EQ(row(*plan, 4)[7], "34,50");

  // Another window runs a query and the plan form is activated again: the
  // grid keeps the plan the user saw.
  api.select("select 1 from testboll;", {{ScriptedItem::integer(1)}}, 1);
  control.TestoDal = "select 1 from testboll;";
  control.Send();
  control.ExecR();
  app.show(*statement);
  app.run_until_idle();
  app.show(*plan);
  app.run_until_idle();
  ASSERT_EQ(grid.rows(), 5);
  EXPECT_EQ(row(*plan, 3)[1], "3");
  EXPECT_EQ(row(*plan, 4)[3], "1.574,50");
}

TEST_F(InstallmentPlanTest, GenerationHandsThePlanAndTheReplacedBillsToGeneraRate) {
  const std::string kCall = "GeneraRate(mbr,blp,40,'16122026','op1');";
  const struct {
    const char* name;
    std::vector<std::string> bill_cells;
    std::vector<PlanRow> plan;
    Texts expected;
  } cases[] = {
      {"three installments, bills 101 and 102 among empty, 0, negative and text cells",
       {"101", "", "0", "-5", "abc", "102"},
       kThreeInstallments,
       {std::string(kDeclarations) + "$insertrow(blp,101);$insertrow(blp,102);",
        // 1.234,50 less 34,50 of arrears is 1200; the interest cell is not passed on.
        "$insertrow(mbr,80,1,2027,'15012027',01200,030,034.5,061,041,03.3,061);",
        "$insertrow(mbr,80,2,2027,'15022027',0170,030,00,061,041,03.3,061);",
        "$insertrow(mbr,80,3,2027,'15032027',0170,030,00,061,041,03.4,061);", kCall, kRemovals}},
      {"arrears above the amount and a cent: a negative principal keeps its 0, the engine reads no \".25\"",
       {},
       {{1, 29, 2, 2028, 0.5, 0, 0.75, 0.01}},
       {kDeclarations, "$insertrow(mbr,80,1,2028,'29022028',0-0.25,030,0.75,061,041,0.01,061);", kCall, kRemovals}},
      {"no plan row: GeneraRate is still called",
       {"7"},
       {},
       {std::string(kDeclarations) + "$insertrow(blp,7);", kCall, kRemovals}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    statement_bills(c.bill_cells);
    auto plan = open_plan(c.plan);
    click_generate(*plan, brenvox::MsgAnswer::yes);
    Texts sent = programs();
    // Then the customer record is read again.
    ASSERT_EQ(sent.size(), c.expected.size() + 1) << ::testing::PrintToString(sent);
    EXPECT_EQ(sent.back(), kCustomerSearch);
    sent.pop_back();
    EXPECT_EQ(sent, c.expected);
    EXPECT_FALSE(plan->loaded());
    EXPECT_EQ(control.Tipo, 0);
  }
}

// A failed "$insertrow" leaves the plan incomplete: GeneraRate must not
// store part of it; the cursors still go and the form closes.
TEST_F(InstallmentPlanTest, AFailedStepStoresNothing) {
  statement_bills({});
  auto plan = open_plan(kThreeInstallments);
  brenvox::corvinde::testing::ScriptedProgram failing;
  failing.fails = true;
  api.on("$insertrow(mbr,80,2,2027,'15022027',0170,030,00,061,041,03.3,061);", failing);
  expect_confirmation(brenvox::MsgAnswer::yes);
  brenvox::forms::ExpectedBox error;
  error.text = "Divide by zero";
  error.text_within = true;
  driver.boxes.expect(std::move(error));
  click(*plan);
  Texts sent = programs();
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[2], "$insertrow(mbr,80,2,2027,'15022027',0170,030,00,061,041,03.3,061);");
  EXPECT_EQ(sent[3], kRemovals);
  for (const std::string& text : sent) EXPECT_EQ(text.find("GeneraRate"), std::string::npos) << text;
  EXPECT_FALSE(plan->loaded());
}

TEST_F(InstallmentPlanTest, NoSendsNothingAndCloses) {
  statement_bills({"101"});
  auto plan = open_plan(kThreeInstallments);
  click_generate(*plan, brenvox::MsgAnswer::no);
  EXPECT_EQ(programs(), Texts{});
  EXPECT_FALSE(plan->loaded());
}

TEST_F(InstallmentPlanTest, ViewModeListsInstallmentDocumentsWithoutTheButton) {
  // RicRate's columns: period, year, issue and due dates, total, credit,
  // number, series, paid and payment date.
  auto view = open_on("$cursor=RicRate(812);",
                      {{ScriptedItem::integer(80), ScriptedItem::integer(2027), ScriptedItem::null_item(),
                        date_item(2027, 1, 15), real_item(184.63), real_item(0), ScriptedItem::integer(0),
                        ScriptedItem::text(" "), real_item(0), ScriptedItem::null_item(), ScriptedItem::null_item()}});
  EXPECT_FALSE(button(*view).visible());
  EXPECT_EQ(row(*view, 0), (Row{"Periodo", "Anno", "Emissione", "Scadenza", "Importo", "Cred-Deb.", "N. Doc.",
                               "Alfa", "Pagato", "Data Pag.", ""}));
  // No title is summed: no totals row.
  EXPECT_EQ(view->Grid1(0).rows(), 2);
  const struct {
    int column, width;
  } widths[] = {{0, 2415}, {1, 600}, {2, 1100}, {3, 1100}, {4, 1000}, {5, 1000}, {6, 800}, {7, 400}, {8, 855},
                {9, 1100}, {10, 1215}};
  for (const auto& w : widths) EXPECT_EQ(view->Grid1(0).col_width(w.column), w.width) << w.column;
}

}  // namespace
}  // namespace tavrel::customers
