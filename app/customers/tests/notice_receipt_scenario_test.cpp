// The notice-receipt mask on the real engine and a demonstration site:
// two customers under formal notice, each awaiting its notice; the operator
// sets the date and the events once and reads two receipts, one of a
// customer still in debt and one of a customer who has paid everything.
// The events in mov__int and the legal flags are then read back, and a
// position of no active customer writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/customers/customer_form.h"
#include "app/customers/notice_receipt_mask.h"
#include "app/testing/demo_site_fixture.h"
#include "app/records/checked_statement.h"
#include "platform/forms/control.h"
#include "platform/forms/keys.h"

namespace tavrel::customers {
namespace {

// On 1 November 2026 customer 6 (position 10006) owes its last two due
// bills; customer 1 (position 10001) has paid every bill issued by then.
constexpr const char* kOperationDay = "01112026";

class NoticeReceiptScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<CustomerServices>(CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
    add_customer_form_makers(site->state, *services);
    site->state.OperatorCode = 2;
    // Both active as the demonstration data makes them, under formal
    // notice and awaiting it (event 4); customer 2 left in January.
    for (const char* statement :
         {"update ana__ute set utflpres='E' where iuteid in (1, 6);",
          "update ana__ute set utdatfi='31012026' where iuteid = 2;",
          "insert into mov__int (intposiz, intdata, intop, intev) values (10001, '15102026', 1, 4);",
          "insert into mov__int (intposiz, intdata, intop, intev) values (10006, '15102026', 1, 4);"})
      ASSERT_TRUE(records::run_checked(site->checker, statement)) << statement;
  }
  void TearDown() override {
    mask.reset();
    DemoSiteTest::TearDown();
  }
  std::string label(const char* name) { return mask->get<brenvox::forms::Label>(name).caption(); }
  std::vector<std::string> events(int position) {
    return rows("select intdata, intop, intev from mov__int where intposiz = " + std::to_string(position) +
                " order by intev;");
  }

  std::unique_ptr<CustomerServices> services;
  std::shared_ptr<records::DataForm> mask;
};

TEST_F(NoticeReceiptScenario, AReceiptInDebtAndAResolvedOne) {
  mask = open(kNoticeReceiptMask);
  // Notified 5, awaiting payment 6, awaited notice 4 removed; resolved 3,
  // paid before 1.
  fill(*mask, {{1, kOperationDay}, {2, "5"}, {3, "6"}, {4, "4"}, {9, "1"}, {6, "3"}});

  fill(*mask, {{0, "10006"}});
  EXPECT_TRUE(label("Label1").starts_with("10006 RICCI")) << label("Label1");
  EXPECT_EQ(label("Label2"), "NO");
  EXPECT_EQ(events(10006), (std::vector<std::string>{"01/11/2026|2|5", "01/11/2026|2|6"}));
  EXPECT_EQ(row("select utflpres from ana__ute where iuteid = 6;"), "E");

  // The reader types the next barcode where the focus waits.
  ASSERT_EQ(mask->focused(), &mask->Fendrix1(notice_receipt_field::kPosition));
  driver.type("10001");
  driver.press(brenvox::forms::vk::kTab);
  EXPECT_TRUE(label("Label1").starts_with("10001 ")) << label("Label1");
  EXPECT_EQ(label("Label2"), "SI");
  EXPECT_EQ(events(10001), (std::vector<std::string>{"01/11/2026|2|1", "01/11/2026|2|3", "01/11/2026|2|5"}));
  EXPECT_EQ(row("select utflpres from ana__ute where iuteid = 1;"), "");
  EXPECT_EQ(mask->Fendrix1(notice_receipt_field::kPosition).input(), "0");

  // Customer 2's validity end is not the active customer's.
  driver.type("10002");
  driver.press(brenvox::forms::vk::kTab);
  EXPECT_EQ(label("Label1"), "10002 Codice cliente inesistente");
  EXPECT_EQ(events(10002), std::vector<std::string>{});
}

}  // namespace
}  // namespace tavrel::customers
