// The meter replacement on the recording double: a single new meter opens
// in the meters form ready to be activated; a replacement retires the old
// meter and removes the new one's row in one transaction before the meters
// form opens with the new meter's data; without both meters, or when the
// transaction fails, nothing changes and no meters form opens.
#include <gtest/gtest.h>

#include "app/customers/customer_toolbar.h"
#include "app/customers/tests/customer_commands_fixture.h"

namespace tavrel::customers::testing {
namespace {

using MeterRow = std::vector<std::string>;

// Serial, calibre, digits, maker, year, state, -, end of validity, socket, -, id.
const MeterRow kOldMeter = {"AB1", "15", "5", "3", "2008", "A", "", "31/12/2029", "1", "", "417"};
const MeterRow kNewMeter = {"CD2", "20", "6", "4", "2024", "#", "", "", "2", "", "1.021"};
const MeterRow kRetiredMeter = {"ZZ9", "15", "5", "3", "1999", "S", "", "31/12/2007", "1", "", "12"};

constexpr const char* kReplacement =
    "begin work; update mov__con set cnflag='S' where cnidpro= 417; delete mov__con where cnidpro= 1021; commit work;";

class CustomerMeterReplacementTest : public CustomerCommandsTest {
 protected:
  void SetUp() override {
    CustomerCommandsTest::SetUp();
    form->Fendrix1(4).set_valore(*FormValue::date({2026, 12, 16}));
    form->Fendrix1(9).set_input("A001");
  }
  // The meters form the command opened, or nullptr.
  records::DataForm* meters_form() const { return state.ActiveDataForm != form.get() ? state.ActiveDataForm : nullptr; }
  // The meters form's search by id finds the meter.
  void answer_meter_search(const std::string& id) {
    api.select(
        "Select All MOV__CON.CNMATCO,MOV__CON.CNCALIB,MOV__CON.CNDATIN,MOV__CON.CNDATFI,MOV__CON.CNSFERE,"
        "MOV__CON.CNCODPR,MOV__CON.CNANNOP,MOV__CON.CNFLAG,MOV__CON.CNPOSIZ,MOV__CON.CNIDPRO,MOV__CON.CNPRESA,User,"
        "DatAgg from MOV__CON where  MOV__CON.CNIDPRO = " +
            id + " for extract;",
        {texts({"AB1", "15", "01/01/2008", "31/12/2029", "5", "3", "2008", "A", "10001", id.c_str(), "1", "demo",
                "01/01/2008"})},
        13);
  }
  std::string input(int field) const { return meters_form()->Fendrix1(field).input(); }
};

TEST_F(CustomerMeterReplacementTest, ASingleNewMeterOpensReadyToBeActivated) {
  fill_grid(6, {kNewMeter});
  answer_meter_search("1021");
  run_customer_command(*form, "Sostituzione");
  app.run_until_idle();
  ASSERT_NE(meters_form(), nullptr);
  EXPECT_EQ(meters_form()->name(), "Misuratori");
  for (const std::string& text : api.sent) EXPECT_EQ(text.find("mov__con set"), std::string::npos) << text;
  EXPECT_EQ(input(7), "A");
  EXPECT_EQ(input(9), "16122026");
  EXPECT_EQ(input(2), "16122026");
  EXPECT_EQ(input(3), "31122029");
}

TEST_F(CustomerMeterReplacementTest, AReplacementRetiresTheOldMeterInOneTransaction) {
  fill_grid(6, {kRetiredMeter, kOldMeter, kNewMeter});
  answer_meter_search("417");
  run_customer_command(*form, "Sostituzione");
  app.run_until_idle();
  ASSERT_FALSE(programs().empty());
  EXPECT_EQ(programs().front(), kReplacement);
  EXPECT_EQ(input(10), "417");  // the old meter's record
  ASSERT_NE(meters_form(), nullptr);
  const std::pair<int, const char*> fields[] = {{0, "CD2"},  {1, "20"}, {4, "6"}, {5, "4"},
                                                {6, "2024"}, {7, "A"},  {11, "2"}};
  for (const auto& [field, text] : fields) EXPECT_EQ(input(field), text) << field;
}

TEST_F(CustomerMeterReplacementTest, WithoutBothMetersNothingChanges) {
  struct Case {
    const char* name;
    std::vector<MeterRow> rows;
    bool shown = true;
  };
  MeterRow active_not_open = kOldMeter;
  active_not_open[7] = "31/12/2026";
  const Case cases[] = {
      {"one meter, not new", {kOldMeter}},
      {"no active meter of open validity", {kRetiredMeter, active_not_open, kNewMeter}},
      {"no new meter", {kRetiredMeter, kOldMeter}},
      {"grid hidden", {kOldMeter, kNewMeter}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fill_grid(6, c.rows);
    form->Grid1(6).set_visible(c.shown);
    run_customer_command(*form, "Sostituzione");
    app.run_until_idle();
    EXPECT_TRUE(api.sent.empty());
    EXPECT_EQ(meters_form(), nullptr);
  }
}

TEST_F(CustomerMeterReplacementTest, AFailedTransactionOpensNoMetersForm) {
  fill_grid(6, {kOldMeter, kNewMeter});
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  api.on(kReplacement, refused);
  expect_box("-1\"API\"@client, line 1: Divide by zero");
  run_customer_command(*form, "Sostituzione");
  app.run_until_idle();
  EXPECT_EQ(programs(), Texts{kReplacement});
  EXPECT_EQ(meters_form(), nullptr);
}

}  // namespace
}  // namespace tavrel::customers::testing
