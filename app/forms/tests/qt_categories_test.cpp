// The tariff categories form, the largest master-data form, on the Qt
// backend under the offscreen platform, on the real engine and a copy of
// the demonstration site: a category searched and loaded, every field's
// text and description, every caption within its widget, and a screenshot
// of the main window with the form in the build's artifacts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/forms/tests/qt_demo_site_fixture.h"
#include "app/records/search_records.h"

namespace tavrel::forms {
namespace {

using testing::trimmed;

class QtCategoriesTest : public testing::QtDemoSiteTest {
 protected:
  void SetUp() override { open_site(11100, 8900); }
  // The texts of the form's visible widgets that their widget cuts off.
  std::vector<std::string> clipped(brenvox::forms::Form& form) {
    std::vector<std::string> cut;
    for (QLineEdit* edit : backend.window_of(form)->findChildren<QLineEdit*>()) {
      if (!edit->isVisible() || edit->text().isEmpty()) continue;
      const int room = edit->contentsRect().width() - 4;  // the frame's and the text's margins
      if (edit->fontMetrics().horizontalAdvance(edit->text()) > room) cut.push_back(edit->text().toStdString());
    }
    for (QLabel* label : backend.window_of(form)->findChildren<QLabel*>()) {
      if (!label->isVisible() || label->text().isEmpty() || label->wordWrap()) continue;
      const QString text = label->text().trimmed();
      if (label->fontMetrics().horizontalAdvance(text) > label->contentsRect().width())
        cut.push_back(text.toStdString());
    }
    return cut;
  }
};

TEST_F(QtCategoriesTest, ALoadedCategoryIsReadableWhole) {
  auto form = site->open("Categorie");
  backend.after_input();
  backend.flush();
  QTest::mouseClick(widget(form->Fendrix1(0)), Qt::LeftButton);
  backend.flush();
  type("1");
  key(Qt::Key_Tab);
  records::SearchRecords(*form, true, true);
  backend.flush();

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
