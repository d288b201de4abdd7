// The header-detail forms on the Qt backend under the offscreen platform,
// on the real engine and a copy of the demonstration site: an arrears rule
// and a tariff category (the largest master-data form) searched and loaded,
// every field's text and description and every caption within its widget;
// screenshots of the main window with each form go to the build's
// artifacts.
#include <gtest/gtest.h>

#include <QTest>

#include "app/forms/tests/qt_master_form_fixture.h"
#include "app/records/search_records.h"

namespace tavrel::master_data {
namespace {

using testing::trimmed;

class QtDetailFormsTest : public testing::QtMasterFormTest {
 protected:
  QtDetailFormsTest() : QtMasterFormTest({0, 0, 11100, 8900}) {}
  // Opens the form and loads the record of this code, typed into field 0.
  std::shared_ptr<records::DataForm> load(const std::string& name, const std::string& code) {
    auto form = site->open(name);
    backend.after_input();
    backend.flush();
    QTest::mouseClick(widget(form->Fendrix1(0)), Qt::LeftButton);
    backend.flush();
    type(code.c_str());
    key(Qt::Key_Tab);
    records::SearchRecords(*form, true, true);
    backend.flush();
    return form;
  }
};

TEST_F(QtDetailFormsTest, ALoadedRuleIsReadableWhole) {
  auto form = load("Morosita", "2");
  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "MORA UTENZE NON DOMESTICHE");
  EXPECT_EQ(clipped_texts(*form), std::vector<std::string>{});
  screenshot("tavrel-morosita.png");
}

TEST_F(QtDetailFormsTest, ALoadedCategoryIsReadableWhole) {
  auto form = load("Categorie", "1");

  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "DOMESTICA RESIDENTE");
  const auto descriptions = widget(form->Fendrix1(44))->findChildren<QLabel*>();
  ASSERT_EQ(descriptions.size(), 1);
  EXPECT_EQ(trimmed(descriptions.front()->text().toStdString()), "MORA UTENZE DOMESTICHE");
  EXPECT_EQ(trimmed(static_cast<QLabel*>(widget(*form->User()))->text().toStdString()), "demo");
  EXPECT_EQ(clipped_texts(*form), std::vector<std::string>{});
  screenshot("tavrel-categorie.png");
}

}  // namespace
}  // namespace tavrel::master_data
