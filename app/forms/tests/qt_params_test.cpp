// The general parameters and instalment plans forms on the Qt backend,
// offscreen, on a copy of the demonstration site: each opens with a record
// loaded, every field and caption fits its box on the screen's fonts, and a
// screenshot of the main window with the form goes to the build's artifacts.
#include <gtest/gtest.h>

#include <QTest>

#include "app/forms/tests/qt_master_form_fixture.h"
#include "app/records/search_records.h"

namespace tavrel::master_data {
namespace {

class QtParamsTest : public testing::QtMasterFormTest {
 protected:
  QtParamsTest() : QtMasterFormTest({0, 0, 15000, 10500}) {}
  void SetUp() override {
    QtMasterFormTest::SetUp();
    site->state.CompanyRecord.AziCd = 1;
  }
  std::shared_ptr<records::DataForm> open(const std::string& name, bool clear) {
    auto form = site->open(name, clear);
    backend.after_input();
    backend.flush();
    return form;
  }
};

TEST_F(QtParamsTest, TheParametersShowTheCompanyRowReadably) {
  auto form = open("Parametri", false);  // the menu keeps it uncleared
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "ACQUEDOTTO VALLE SERENA S.P.A.");
  EXPECT_EQ(clipped_texts(*form), std::vector<std::string>{});
  screenshot("tavrel-parametri.png");
}

TEST_F(QtParamsTest, APlanShowsReadably) {
  auto form = open("Rate", true);
  QTest::mouseClick(widget(form->Fendrix1(0)), Qt::LeftButton);
  backend.flush();
  type("2");
  key(Qt::Key_Tab);
  records::SearchRecords(*form, true, false);
  backend.flush();
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "ACCONTO E SEI RATE");
  EXPECT_EQ(clipped_texts(*form), std::vector<std::string>{});
  screenshot("tavrel-rate.png");
}

}  // namespace
}  // namespace tavrel::master_data
