// The installment plan on the real engine and a demonstration site: a
// customer with three open bills, the statement from the customer form, a
// plan of three installments from the statement, "Genera Rate", and then
// the three installment documents and the settled bills in the database and
// in the customer form, which has read its record again.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_grids.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/statement_form.h"
#include "app/customers/statement_mask.h"
#include "app/customers/tests/customer_scenario_fixture.h"
#include "app/customers/tests/statement_stand_in.h"
#include "controls/common/decimal_number.h"
#include "platform/forms/control.h"
#include "platform/forms/keys.h"

namespace tavrel::customers {
namespace {

using testing::kConfirmGeneration;

// Customer 6 of the demonstration data leaves its last two due bills open,
// and its bill of September - October 2026 is not due yet.
constexpr const char* kPlanOpenBills =
    "select blidpro from testboll where blidute = 6 and bldatpa is null order by blidpro;";

class InstallmentPlanScenario : public testing::CustomerOnDemoSiteTest {
 protected:
  // The customer form's "Estratto", then the mask's main action: the
  // statement form it opens, nullptr when none opened.
  StatementForm* make_statement() {
    run_customer_command(customer_form(), "Estratto");
    app.run_until_idle();
    auto* mask = dynamic_cast<StatementMask*>(app.find_form("MaskEstr"));
    if (!mask) return nullptr;
    mask->SubPrint();
    app.run_until_idle();
    return dynamic_cast<StatementForm*>(app.find_form("Estratto"));
  }
  // Types the scheme, the number of installments and the start date into
  // the statement form, each field left with Tab.
  void type_plan(StatementForm& statement_form, const char* scheme, const char* count, const char* start) {
    const std::vector<std::pair<int, const char*>> typed{{1, scheme}, {2, count}, {3, start}};
    for (const auto& [field, text] : typed) {
      driver.type_into(statement_form.Fendrix1(field), text);
      driver.press(brenvox::forms::vk::kTab);
    }
  }
};

// The whole way a person takes: the customer's statement from the customer
// form's toolbar, a plan of three installments from the statement form, and
// the plan generated.
TEST_F(InstallmentPlanScenario, AStatementBecomesAPlanOfThreeInstallments) {
  ASSERT_EQ(customers->Fendrix1(customer_field::kCustomerId).input(), "6");
  const std::vector<std::string> open_bills = rows(kPlanOpenBills);
  ASSERT_EQ(open_bills.size(), 3u);
  const int shown_bills = bill_rows();

  StatementForm* statement_form = make_statement();
  ASSERT_NE(statement_form, nullptr);
  const brenvox::forms::Grid& statement_grid = statement_form->Grid1(0);
  ASSERT_EQ(statement_grid.rows(), 5) << "the three open bills, the titles and the totals";
  // What the plan spreads: the bills' amounts and their arrears interest.
  const int totals = statement_grid.rows() - 1;
  const std::string due = brenvox::controls::display_decimal(brenvox::controls::decimal_of_italian_text(statement_grid.cell(totals, 3)) +
                                                    brenvox::controls::decimal_of_italian_text(statement_grid.cell(totals, 4)));
  type_plan(*statement_form, "1", "3", "15012027");
  statement_form->get<brenvox::forms::Control>("Command1").on_click();
  app.run_until_idle();
  auto* plan = dynamic_cast<records::DataForm*>(app.find_form(kInstallmentPlanForm));
  ASSERT_NE(plan, nullptr);
  const brenvox::forms::Grid& grid = plan->Grid1(0);
  ASSERT_EQ(grid.rows(), 5);
  EXPECT_EQ(master_data::testing::trimmed(grid.cell(1, 2)), "15/01/2027");
  EXPECT_EQ(master_data::testing::trimmed(grid.cell(3, 2)), "15/03/2027");

  // Its print: the operator's name stays clear of the receipt slip at the
  // page's foot.
  plan->SubPrint();
  app.run_until_idle();
  std::ifstream script(site->data_folder() + "/Report/Ra.txt", std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(script)), {});
  EXPECT_NE(printed.find("DocRic.txt"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\r\nPT 460|52|" + site->control.User + "\r\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("\r\nPT 420|25|"), std::string::npos) << printed;

  expect_box(kConfirmGeneration, brenvox::MsgAnswer::yes);
  plan->get<brenvox::forms::Control>("Command1").on_click();
  app.run_until_idle();
  // The plan window closed, and the program let it go.
  EXPECT_EQ(app.find_form(kInstallmentPlanForm), nullptr);

  // Three unnumbered installments, one a month, that add up to the debt
  // with its interest.
  EXPECT_EQ(rows("select bl_mese, bldatsc, blnumfa, User, DatAgg from testboll where blidute = 6 and bltippa = 'X' "
                 "order by bldatsc;"),
            (std::vector<std::string>{"80|15/01/2027|0|" + site->control.User + "|16/12/2026",
                                      "80|15/02/2027|0|" + site->control.User + "|16/12/2026",
                                      "80|15/03/2027|0|" + site->control.User + "|16/12/2026"}));
  EXPECT_EQ(row("select sum(bltotbo) from testboll where blidute = 6 and bltippa = 'X';"), due);
  // The replaced bills are settled by the plan on its day and point at it.
  const std::string first = row("select min(blidpro) from testboll where blidute = 6 and bltippa = 'X';");
  for (const std::string& bill : open_bills) {
    SCOPED_TRACE(bill);
    const std::string settled =
        row("select blpagato, bltotbo - blcredit, bldatpa, blidrif from testboll where blidpro = " + bill + ";");
    const std::size_t bar = settled.find('|');
    ASSERT_NE(bar, std::string::npos) << settled;
    const std::string paid = settled.substr(0, bar);
    EXPECT_EQ(settled, paid + "|" + paid + "|16/12/2026|" + first);
  }
  EXPECT_EQ(rows(kPlanOpenBills).size(), 3u) << "the installments are the open documents now";
  // The customer form read its record again: its bills grid shows the installments.
  EXPECT_EQ(bill_rows(), shown_bills + 3);
}

// A plan the scheme does not allow is refused by Rate inside its run: the
// user hears why, and no plan window opens.
TEST_F(InstallmentPlanScenario, ARefusedPlanSaysWhyAndOpensNothing) {
  StatementForm* statement_form = make_statement();
  ASSERT_NE(statement_form, nullptr);
  type_plan(*statement_form, "1", "24", "15012027");
  brenvox::forms::ExpectedBox refusal;
  refusal.text = "ammette al massimo";
  refusal.text_within = true;
  driver.boxes.expect(refusal);
  statement_form->get<brenvox::forms::Control>("Command1").on_click();
  app.run_until_idle();
  EXPECT_EQ(app.find_form(kInstallmentPlanForm), nullptr);
}

}  // namespace
}  // namespace tavrel::customers
