// The arrears-interest mask on the real engine and a demonstration site:
// customer 10006, in arrears, has its interest invoiced in the company's
// first interest period with a postal charge, and the new bill with its
// lines is in the database and in the customer form, which has read its
// record again; the next invoicing of the year takes the next period, and
// the one after finds them all used. A bill run that fails takes the
// postal charge back with it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/customers/arrears_interest_mask.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/customers/customer_toolbar.h"
#include "app/customers/tests/customer_scenario_fixture.h"
#include "app/records/checked_statement.h"
#include "platform/forms/keys.h"

namespace tavrel::customers {
namespace {

constexpr const char* kInterestBills =
    "select bl_mese, bl_anno from testboll where blidute = 6 and bl_mese >= 91 order by bl_mese;";

class ArrearsInterestScenario : public testing::CustomerOnDemoSiteTest {
 protected:
  void SetUp() override {
    CustomerOnDemoSiteTest::SetUp();
    // The demonstration company's interest periods and series, as the
    // program reads them at start.
    site->state.CompanyRecord.cod01 = 91;
    site->state.CompanyRecord.cod02 = 92;
    site->state.CompanyRecord.alfa04 = "I";
  }
  ArrearsInterestMask* open_mask() {
    run_customer_command(customer_form(), "FatInte");
    app.run_until_idle();
    return dynamic_cast<ArrearsInterestMask*>(app.find_form("MaskFint"));
  }
  // Types the postal-charge item and leaves the field, which looks it up.
  void type_postal_charge(ArrearsInterestMask& mask, const char* item) {
    mask.Fendrix1(6).set_focus();
    driver.type_into(mask.Fendrix1(6), item);
    driver.press(brenvox::forms::vk::kTab);
    app.run_until_idle();
  }
};

TEST_F(ArrearsInterestScenario, TheInterestOfACustomerInArrearsIsInvoiced) {
  ASSERT_EQ(customers->Fendrix1(customer_field::kCustomerId).input(), "6");
  ASSERT_EQ(rows(kInterestBills), std::vector<std::string>{});
  const int shown_bills = bill_rows();

  ArrearsInterestMask* mask = open_mask();
  ASSERT_NE(mask, nullptr);
  type_postal_charge(*mask, "31");
  // The item's VAT code and amount came with it.
  EXPECT_EQ(mask->Fendrix1(7).input(), "2");
  EXPECT_EQ(brenvox::controls::to_number(mask->Fendrix1(8).valore()), 5.0);
  mask->SubPrint();
  app.run_until_idle();
  EXPECT_EQ(app.find_form("MaskFint"), nullptr);

  // One interest bill in the first interest period, carrying the interest
  // of the late bills and the postal charge; nothing is left waiting.
  EXPECT_EQ(rows(kInterestBills), std::vector<std::string>{"91|2026"});
  const std::string bill = row("select blidpro from testboll where blidute = 6 and bl_mese = 91;");
  EXPECT_EQ(rows("select blcodvo, blimpvo from mov__bol where blidpro = " + bill + " and blcodvo = 31;"),
            std::vector<std::string>{"31|5"});
  EXPECT_FALSE(rows("select blimpvo from mov__bol where blidpro = " + bill + " and blcodvo = 30;").empty());
  EXPECT_EQ(rows("select morcod from mov__ror where morute = 6 and morper = 91;"), std::vector<std::string>{});
  // The customer form read its record again: its bills grid shows the new bill.
  EXPECT_EQ(bill_rows(), shown_bills + 1);

  // The next invoicing of the year takes the next interest period, and
  // the one after finds every period used.
  mask = open_mask();
  ASSERT_NE(mask, nullptr);
  mask->SubPrint();
  app.run_until_idle();
  EXPECT_EQ(rows(kInterestBills), (std::vector<std::string>{"91|2026", "92|2026"}));
  mask = open_mask();
  ASSERT_NE(mask, nullptr);
  expect_box("Raggiunto il limite massimo periodi:Impossibile generare la mora e la fattura degli interessi");
  mask->SubPrint();
  app.run_until_idle();
  EXPECT_EQ(app.find_form("MaskFint"), nullptr);
}

// A bill run that fails takes the postal charge back with it: the user
// hears why, the mask stays open and nothing waits to be billed but the
// interest the arrears procedure computed.
TEST_F(ArrearsInterestScenario, AFailedBillRunLeavesNoPostalCharge) {
  // A due month that no calendar has: the bill run cannot date the bill.
  ASSERT_TRUE(records::run_checked(site->checker, "update perio set mese = 13 where codice = 91;"));
  ArrearsInterestMask* mask = open_mask();
  ASSERT_NE(mask, nullptr);
  type_postal_charge(*mask, "31");
  brenvox::forms::ExpectedBox refusal;
  refusal.text = "";
  refusal.text_within = true;
  driver.boxes.expect(refusal);
  mask->SubPrint();
  app.run_until_idle();
  EXPECT_NE(app.find_form("MaskFint"), nullptr);
  EXPECT_EQ(rows(kInterestBills), std::vector<std::string>{});
  EXPECT_FALSE(rows("select morcod from mov__ror where morute = 6 and morper = 91 and morcod = 30;").empty());
  EXPECT_EQ(rows("select morcod from mov__ror where morute = 6 and morper = 91 and morcod = 31;"),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrel::customers
