// The header-detail forms on the Qt backend under the offscreen platform,
// on the real engine and a copy of the demonstration site: an arrears rule
// and a tariff category (the largest master-data form) searched and loaded,
// every field's text and description and every caption within its widget;
// screenshots of the main window with each form go to the build's
// artifacts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/forms/tests/qt_demo_site_fixture.h"
#include "app/records/search_records.h"

namespace tavrel::forms {
namespace {

using testing::trimmed;

class QtDetailFormsTest : public testing::QtDemoSiteTest {
 protected:
  void SetUp() override { open_site(11100, 8900); }
  // The texts of the form's visible widgets that their widget cuts off.
  std::vector<std::string> clipped(brenvox::forms::Form& form) {
    std::vector<std::string> cut;
    for (QLineEdit* edit : backend.window_of(form)->findChildren<QLineEdit*>()) {
      // A CHAR column's padding is no text to show.
      const QString text = edit->text().trimmed();
      if (!edit->isVisible() || text.isEmpty()) continue;
      const int room = edit->contentsRect().width() - 4;  // the frame's and the text's margins
      if (edit->fontMetrics().horizontalAdvance(text) > room) cut.push_back(text.toStdString());
    }
    for (QLabel* label : backend.window_of(form)->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
      const QString text = label->text().trimmed();
      if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
        cut.push_back(text.toStdString());
    }
    return cut;
  }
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
  EXPECT_EQ(clipped(*form), std::vector<std::string>{});
  screenshot("tavrel-morosita.png");
}

TEST_F(QtDetailFormsTest, ALoadedCategoryIsReadableWhole) {
  auto form = load("Categorie", "1");

  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "DOMESTICA RESIDENTE");
  const auto descriptions = widget(form->Fendrix1(44))->findChildren<QLabel*>();
  ASSERT_EQ(descriptions.size(), 1);
  EXPECT_EQ(trimmed(descriptions.front()->text().toStdString()), "MORA UTENZE DOMESTICHE");
  EXPECT_EQ(trimmed(static_cast<QLabel*>(widget(*form->User()))->text().toStdString()), "demo");
  EXPECT_EQ(clipped(*form), std::vector<std::string>{});
  screenshot("tavrel-categorie.png");
}

}  // namespace
}  // namespace tavrel::forms
