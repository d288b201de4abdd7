// The tariff categories form, the largest master-data form, on the Qt
// backend under the offscreen platform, on the real engine and a copy of
// the demonstration site: a category searched and loaded, every field's
// text and description, every caption within its widget, and a screenshot
// of the main window with the form in the build's artifacts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <set>

#include "app/forms/tests/demo_site_fixture.h"
#include "app/records/search_records.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "platform/forms/qt/tests/qt_fixture.h"

namespace tavrel::forms {
namespace {

using testing::trimmed;

class QtCategoriesTest : public brenvox::forms::QtFormsTest {
 protected:
  void SetUp() override {
    brenvox::fendrix::add_input_field_view(backend.views());
    main_window = app.create<brenvox::forms::Form>("frmMain", brenvox::forms::FormKind::mdi_main);
    main_window->set_caption("Tavrel");
    main_window->move({0, 0, 11100, 8900});
    show(*main_window);
    site = std::make_unique<testing::DemoSite>(app, *main_window);
    ASSERT_TRUE(site->connected());
  }
  void TearDown() override {
    EXPECT_EQ(doubles.boxes.pending(), 0u) << "expected message boxes not shown";
    site.reset();
  }
  void screenshot(const std::string& name) {
    const QImage shot = backend.window_of(*main_window)->window()->grab().toImage();
    const std::string folder = std::string(TAVREL_ARTIFACT_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(shot.save(QString::fromStdString(folder + "/" + name), "PNG"));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4) {
      for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8u) << "the screenshot is blank";
  }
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

  std::shared_ptr<brenvox::forms::Form> main_window;
  std::unique_ptr<testing::DemoSite> site;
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
