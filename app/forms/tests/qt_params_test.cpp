// The general parameters and instalment plans forms on the Qt backend,
// offscreen, on a copy of the demonstration site: each opens with a record
// loaded, every caption fits its box on the screen's fonts, and a
// screenshot of the main window with the form goes to the build's artifacts.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <set>

#include "app/forms/tests/demo_site_fixture.h"
#include "app/records/search_records.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "platform/forms/qt/tests/qt_fixture.h"

namespace tavrel::forms {
namespace {

class QtParamsTest : public brenvox::forms::QtFormsTest {
 protected:
  void SetUp() override {
    brenvox::fendrix::add_input_field_view(backend.views());
    main_window = app.create<brenvox::forms::Form>("frmMain", brenvox::forms::FormKind::mdi_main);
    main_window->set_caption("Tavrel");
    main_window->move({0, 0, 15000, 10500});
    show(*main_window);
    site = std::make_unique<testing::DemoSite>(app, *main_window);
    ASSERT_TRUE(site->connected());
    site->state.CompanyRecord.AziCd = 1;
  }
  void TearDown() override {
    EXPECT_EQ(doubles.boxes.pending(), 0u) << "expected message boxes not shown";
    site.reset();
  }
  std::shared_ptr<records::DataForm> open(const std::string& name) {
    auto form = site->state.data_form_makers.at(name)(app, site->state);
    records::OpenForm(*form, find_master_form(name)->menu_clears, "");
    backend.after_input();
    backend.flush();
    return form;
  }
  // The captions whose text, wrapped as the label wraps it, needs more room
  // than the label has.
  std::vector<std::string> clipped_captions(const records::DataForm& form) const {
    std::vector<std::string> clipped;
    for (const auto& control : form.controls()) {
      if (!dynamic_cast<const brenvox::forms::Label*>(control.get())) continue;
      QWidget* view = widget(*control);
      QLabel* label = qobject_cast<QLabel*>(view);
      if (!label) label = view->findChild<QLabel*>();
      if (!label || label->text().isEmpty()) continue;
      const QRect needed = QFontMetrics(label->font())
                               .boundingRect(QRect(0, 0, label->width(), 10 * label->height()),
                                             Qt::TextWordWrap, label->text());
      if (needed.width() > label->width() || needed.height() > label->height())
        clipped.push_back(label->text().toStdString());
    }
    return clipped;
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

  std::shared_ptr<brenvox::forms::Form> main_window;
  std::unique_ptr<testing::DemoSite> site;
};

TEST_F(QtParamsTest, TheParametersShowTheCompanyRowReadably) {
  auto form = open("Parametri");
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "ACQUEDOTTO VALLE SERENA S.P.A.");
  EXPECT_EQ(clipped_captions(*form), std::vector<std::string>{});
  screenshot("tavrel-parametri.png");
}

TEST_F(QtParamsTest, APlanShowsReadably) {
  auto form = open("Rate");
  QTest::mouseClick(widget(form->Fendrix1(0)), Qt::LeftButton);
  backend.flush();
  type("2");
  key(Qt::Key_Tab);
  records::SearchRecords(*form, true, false);
  backend.flush();
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "ACCONTO E SEI RATE");
  EXPECT_EQ(clipped_captions(*form), std::vector<std::string>{});
  screenshot("tavrel-rate.png");
}

}  // namespace
}  // namespace tavrel::forms
