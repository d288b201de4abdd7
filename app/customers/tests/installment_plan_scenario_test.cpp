// The installment-plan form on the real engine and a demonstration site: a
// customer with three open bills, Rate's plan of three installments in the
// form as the statement form leaves it, "Genera Rate", and then the three
// installment documents and the settled bills in the database and in the
// customer form, which has read its record again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/customer_grids.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/tests/statement_stand_in.h"
#include "app/forms/tests/demo_site_fixture.h"
#include "platform/forms/control.h"

namespace tavrel::customers {
namespace {

using testing::kConfirmGeneration;
using testing::kStatementForm;

// Customer 6 of the demonstration data leaves its last two due bills open,
// and its bill of September - October 2026 is not due yet.
constexpr const char* kOpenBills = "select blidpro from testboll where blidute = 6 and bldatpa is null order by blidpro;";

class InstallmentPlanScenario : public forms::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<CustomerServices>(CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
    add_customer_form_makers(site->state, *services);
    customers = open(records::form_name::kCustomers);
    search(*customers, 0, "10006", 1, 1);
    statement_definition = std::make_unique<brenvox::forms::FormDefinition>(brenvox::forms::FormDefinition::parse(
        kStatementForm, "estratto.form", records::data_form_kinds(site->state.field_state)));
    statement = app.create<records::DataForm>(*statement_definition, site->state);
  }
  // The forms go before the site whose state they refer to.
  void TearDown() override {
    site->state.CallerForm = nullptr;
    statement.reset();
    customers.reset();
    DemoSiteTest::TearDown();
  }
  int bill_rows() const { return customers->Grid1(kBillsGrid).rows(); }

  std::unique_ptr<CustomerServices> services;
  std::shared_ptr<records::DataForm> customers;
  std::unique_ptr<brenvox::forms::FormDefinition> statement_definition;
  std::shared_ptr<records::DataForm> statement;
};

TEST_F(InstallmentPlanScenario, ThreeInstallmentsReplaceTheOpenBills) {
  ASSERT_EQ(customers->Fendrix1(customer_field::kCustomerId).input(), "6");
  const std::vector<std::string> open_bills = rows(kOpenBills);
  ASSERT_EQ(open_bills.size(), 3u);
  const std::string owed =
      row("select sum(bltotbo - blcredit) from testboll where blidute = 6 and bldatpa is null;");
  const int shown_bills = bill_rows();

  // The statement form lists the bills, registers itself and runs Rate.
  testing::list_statement_bills(statement->Grid1(0), open_bills);
  site->state.CallerForm = statement.get();
  brenvox::corvinde::QueryControl& control = site->control;
  control.Tipo = 1;
  // The second session shows the sum the Italian way.
  std::string amount = owed;
  std::replace(amount.begin(), amount.end(), ',', '.');
  control.TestoDal = "$cursor=Rate(1,0" + amount + ", 15, 1, 2027, 3, 0, 0,0);";
  ASSERT_EQ(control.Send(), 0);
  ASSERT_EQ(control.ExecR(), 3) << control.TestoDal;
  control.Tipo = 0;
  auto plan = site->state.data_form_makers.at(kInstallmentPlanForm)(app, site->state);
  plan->set_caption(plan->caption());
  app.run_until_idle();
  const brenvox::forms::Grid& grid = plan->Grid1(0);
  ASSERT_EQ(grid.rows(), 5);
  EXPECT_EQ(forms::testing::trimmed(grid.cell(1, 2)), "15/01/2027");
  EXPECT_EQ(forms::testing::trimmed(grid.cell(3, 2)), "15/03/2027");

  expect_box(kConfirmGeneration, brenvox::MsgAnswer::yes);
  plan->get<brenvox::forms::Control>("Command1").on_click();
  app.run_until_idle();
  EXPECT_FALSE(plan->loaded());

  // Three unnumbered installments, one a month, that add up to the debt.
  EXPECT_EQ(rows("select bl_mese, bldatsc, blnumfa, User, DatAgg from testboll where blidute = 6 and bltippa = 'X' "
                 "order by bldatsc;"),
            (std::vector<std::string>{"80|15/01/2027|0|" + site->control.User + "|16/12/2026",
                                      "80|15/02/2027|0|" + site->control.User + "|16/12/2026",
                                      "80|15/03/2027|0|" + site->control.User + "|16/12/2026"}));
  EXPECT_EQ(row("select sum(bltotbo) from testboll where blidute = 6 and bltippa = 'X';"), owed);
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
  EXPECT_EQ(rows(kOpenBills).size(), 3u) << "the installments are the open documents now";
  // The customer form read its record again: its bills grid shows the installments.
  EXPECT_EQ(bill_rows(), shown_bills + 3);
}

}  // namespace
}  // namespace tavrel::customers
