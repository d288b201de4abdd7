// The lookups of the queued lists and of the totals up to a date on the real
// engine and a demonstration site: a code typed into a field the layout
// re-binds finds its row in the table the layout names, and a chosen period
// brings its document letters and year along.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/testing/demo_site_fixture.h"
#include "app/requests/request_mask.h"
#include "controls/common/form_value.h"

namespace tavrel::requests {
namespace {

class ListLookupScenario : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    services = std::make_unique<customers::CustomerServices>(
        customers::CustomerServices{site->bars, {site->data_folder(), "", {}}, {}});
  }
  // The masks go before the site whose state they refer to.
  void TearDown() override {
    site->state.CallerForm = nullptr;
    mask.reset();
    DemoSiteTest::TearDown();
  }
  // Opens the job as the menu does.
  MaskSel& open_job(int code, bool queued) {
    site->state.ServerMode = queued ? -1 : 0;
    site->state.RequestCode = std::int16_t(code);
    mask = make_request_mask(app, site->state, *services);
    records::OpenForm(*mask, true, "");
    app.run_until_idle();
    return *mask;
  }
  // Types the code into the field, takes it with Tab and clicks the next
  // field: most of these faces have no Tab sequence to leave by.
  void type_code(int field, const char* code, int next) {
    driver.type_into(mask->Fendrix1(field), code);
    driver.press(brenvox::forms::vk::kTab);
    driver.click(mask->Fendrix1(next));
    app.run_until_idle();
  }
  std::string description(int field) { return master_data::testing::trimmed(mask->Fendrix1(field).valdecod()); }

  std::unique_ptr<customers::CustomerServices> services;
  std::shared_ptr<MaskSel> mask;
};

TEST_F(ListLookupScenario, AReboundFieldFindsItsCodeInTheTableItsLayoutNames) {
  struct Case {
    int code;
    bool queued;
    int field;
    const char* typed;
    int next;
    std::string description;
  };
  const Case cases[] = {
      {22, true, 3, "2", 6, "DITTA"},            // customer type, not street
      {23, true, 3, "3", 6, "ENTE PUBBLICO"},    // customer type, not street
      {16, true, 0, "3", 6, "ISEO"},             // reading round, not period
      {3, false, 22, "1", 12, "FATTURA EMESSA"}, // accounting reason of payments
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << (c.queued ? " queued" : " at once"));
    open_job(c.code, c.queued);
    type_code(c.field, c.typed, c.next);
    EXPECT_EQ(description(c.field), c.description);
    app.unload(*mask);
    app.run_until_idle();
  }
}

// The bills list and the tax-registry file's designed face alike: the
// period fills the document letters and the year, and the year keeps its
// value when the user clicks on to the note.
TEST_F(ListLookupScenario, AChosenPeriodBringsItsLettersAndYear) {
  for (int code : {3, 21}) {
    SCOPED_TRACE(code);
    open_job(code, true);
    type_code(0, "2", 6);
    EXPECT_EQ(description(0), "MARZO - APRILE");
    EXPECT_EQ(master_data::testing::trimmed(mask->Fendrix1(7).input()), "A");
    EXPECT_EQ(brenvox::controls::to_number(mask->Fendrix1(1).valore()), 2025);
    app.unload(*mask);
    app.run_until_idle();
  }
}

}  // namespace
}  // namespace tavrel::requests
