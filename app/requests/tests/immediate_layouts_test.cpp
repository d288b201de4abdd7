// What the faces of the jobs run at once do on the recording double: the
// credit note's chosen bill, the easy loading's item types, the notices'
// single-choice lists. The faces themselves are in job_faces_test.cpp.
#include <gtest/gtest.h>

#include "controls/inputfield/field_label.h"
#include "app/customers/customer_form.h"
#include "app/customers/customer_indexes.h"
#include "app/requests/tests/request_mask_fixture.h"

namespace tavrel::requests {
namespace {

using testing::RequestMaskTest;
using brenvox::fendrix::InputField;
using Items = std::vector<std::string>;

class ImmediateLayoutsTest : public RequestMaskTest {
 protected:
  // Opens a customer whose bills grid holds these rows, with `chosen` (a
  // row of the grid, the heading being 0) as its current row.
  brenvox::forms::Grid& open_customer_bills(const std::vector<Items>& rows, int chosen) {
    brenvox::forms::Grid& bills = open_customer_with_bills();
    bills.set_rows(int(rows.size()) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) bills.set_cell(int(r) + 1, int(c), rows[r][c]);
    bills.set_row(chosen);
    return bills;
  }

  void TearDown() override {
    state.OpenCustomerForm = nullptr;
    RequestMaskTest::TearDown();
  }

};

// Period, year, number, letters, issue date, as the customer's grid shows a bill.
const Items kBill{"1.234", "2026", "000157", "A", "15/03/2026"};

// The bill is read as the grid shows it: thousands points and decimal
// commas in the period, empty letters.
TEST_F(ImmediateLayoutsTest, TheCreditNoteOpensOnTheChosenBill) {
  struct Case {
    Items bill;
    std::string period;
    std::string caption;
  };
  const std::vector<Case> cases{
      {kBill, "1234", "Elaborazione relativa a documento n. 000157/A del 15/03/2026"},
      {{"12,0", "2025", "88", "", "01/12/2025"}, "12", "Elaborazione relativa a documento n. 88/ del 01/12/2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    const Items other{"5", "2024", "1", "B", "01/01/2024"};
    brenvox::forms::Grid& bills = open_customer_bills({other, c.bill}, 2);
    MaskSel& mask = open_job(8, false);
    EXPECT_EQ(mask.caption(), c.caption);
    EXPECT_EQ(mask.Fendrix1(0).input(), c.period);
    EXPECT_EQ(mask.Fendrix1(1).input(), c.bill[1]);
    EXPECT_EQ(mask.Fendrix1(7).input(), c.bill[3]);
    EXPECT_EQ(bills.row(), 2);
    EXPECT_EQ(bills.col(), 3);
    app.unload(mask);
    app.unload(*customer);
    app.run_until_idle();
  }
}

TEST_F(ImmediateLayoutsTest, AnAddedItemsTypeIsOnlyM) {
  MaskSel& mask = open_job(18, false);
  for (int type : {9, 7}) {
    SCOPED_TRACE(type);
    InputField& field = mask.Fendrix1(type);
    EXPECT_EQ(field.range(), "M");
    expect_message("Valore non accettabile: " + brenvox::fendrix::field_label(field));
    EXPECT_FALSE(field.valida_input("X"));
    EXPECT_TRUE(field.valida_input("M"));
  }
  for (int event : {2, 3, 28, 29}) EXPECT_EQ(mask.Fendrix1(event).codice(), "Eventi.CODICE") << event;
  EXPECT_FALSE(mask.Check1().value());
}

TEST_F(ImmediateLayoutsTest, TheNoticesTickOneOutputOnly) {
  MaskSel& mask = open_job(17, false);
  mask.List1().person_tick(1);
  EXPECT_FALSE(mask.List1().checked(0));
  EXPECT_TRUE(mask.List1().checked(1));
  EXPECT_TRUE(mask.Fendrix1(10).obbligatorio());
  EXPECT_EQ(mask.Fendrix1(6).input(), "") << "the preset amount goes with the opener's clearing";
  EXPECT_EQ(mask.Fendrix1(6).decimali(), 2);
}

}  // namespace
}  // namespace tavrel::requests
