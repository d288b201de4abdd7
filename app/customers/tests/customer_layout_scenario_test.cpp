// The operator's layout of the customer form on the real engine and a copy
// of the demonstration site: a sort letter and a print exclusion changed
// and the form closed write their rows of ord__ute, a shared row included;
// after a change of work area the form reads them back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/testing/demo_site_fixture.h"

namespace tavrel::customers {
namespace {

class CustomerLayoutScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    site->state.OperatorCode = 7;
    add_customer_form_makers(site->state, services);
  }
  void close(records::DataForm& form) {
    app.unload(form);
    app.run_until_idle();
  }
  // What the start-up does at a change of work area.
  void forget_layout() {
    site->state.CustomerSortString.clear();
    site->state.CustomerPrintFlags.clear();
  }
  std::vector<std::string> operator_rows() {
    return rows("select nomeca, ordsta from ord__ute where codiceop = 7 order by nomeca;");
  }

  master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {}, [](std::string_view) { return false; }};
};

TEST_F(CustomerLayoutScenario, ChangedLettersAreStoredAndReadBack) {
  auto form = open("Utenti");
  close(*form);
  EXPECT_EQ(operator_rows(), std::vector<std::string>{});  // nothing changed, nothing stored

  form = open("Utenti");
  form->Fendrix1(1).set_ordinamento("C");
  form->Fendrix2(10).set_default_text("");  // the bill id printed after all
  form->Fendrix1(67).set_ordinamento("D");  // the unbound fields' row
  close(*form);
  EXPECT_EQ(operator_rows(), (std::vector<std::string>{"|DS", "ANA__UTE.UTUTENT|CS", "MOV__DCO.blidpro|DS"}));

  // A second change updates the row in place.
  form = open("Utenti");
  form->Fendrix1(1).set_ordinamento("D");
  close(*form);
  EXPECT_EQ(row("select ordsta from ord__ute where codiceop = 7 and nomeca = 'ANA__UTE.UTUTENT';"), "DS");
  EXPECT_EQ(count("ord__ute", "codiceop = 7"), "3");

  forget_layout();
  form = open("Utenti");
  const std::string& sort = site->state.CustomerSortString;
  ASSERT_EQ(sort.size(), 132u);
  EXPECT_EQ(sort.substr(0, 2), " D");
  EXPECT_EQ(sort[4], 'D');
  EXPECT_EQ(sort[46], 'D');
  // Without a row of its own a master field is not printed and a detail
  // column has no print letter.
  EXPECT_EQ(site->state.CustomerPrintFlags.substr(0, 3), "NSN");
  EXPECT_EQ(site->state.CustomerPrintFlags[77], ' ');
  EXPECT_EQ(form->Fendrix1(1).ordinamento(), "D");
}

}  // namespace
}  // namespace tavrel::customers
