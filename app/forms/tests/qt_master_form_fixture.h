// The master-data forms on the Qt backend under the offscreen platform: the
// main window at a size of the test's choosing with the input fields' views,
// a copy of the demonstration site served in-process, the texts a form's
// widgets cut off, and a screenshot of the main window saved to the build's
// artifacts (artifacts/screenshots/).
#pragma once

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "platform/forms/qt/tests/qt_fixture.h"
#include "platform/os/tests/beside_this_program.h"

namespace tavrel::master_data::testing {

class QtMasterFormTest : public brenvox::forms::QtFormsTest {
 protected:
  explicit QtMasterFormTest(brenvox::forms::Rect main_window_bounds = {0, 0, 9000, 6000})
      : main_window_bounds_(main_window_bounds) {}

  void SetUp() override {
    brenvox::fendrix::add_input_field_view(backend.views());
    main_window = app.create<brenvox::forms::Form>("frmMain", brenvox::forms::FormKind::mdi_main);
    main_window->set_caption("Tavrel");
    main_window->move(main_window_bounds_);
    show(*main_window);
    site = std::make_unique<DemoSite>(app, *main_window);
    ASSERT_TRUE(site->connected());
  }
  void TearDown() override {
    EXPECT_EQ(doubles.boxes.pending(), 0u) << "expected message boxes not shown";
    site.reset();
  }
  // The texts of the form's visible fields and captions that their widget
  // cuts off; a wrapping caption may take the lines its height has.
  std::vector<std::string> clipped_texts(brenvox::forms::Form& form) {
    std::vector<std::string> cut;
    for (QLineEdit* edit : backend.window_of(form)->findChildren<QLineEdit*>()) {
      // A CHAR column's padding is no text to show.
      const QString text = edit->text().trimmed();
      if (!edit->isVisible() || text.isEmpty()) continue;
      const int room = edit->contentsRect().width() - 4;  // the frame's and the text's margins
      if (edit->fontMetrics().horizontalAdvance(text) > room) cut.push_back(text.toStdString());
    }
    for (QLabel* label : backend.window_of(form)->findChildren<QLabel*>()) {
      const QString text = label->text().trimmed();
      if (!label->isVisible() || text.isEmpty()) continue;
      const QRect room = label->contentsRect();
      const QRect needed = label->wordWrap() ? label->fontMetrics().boundingRect(
                                                   QRect(0, 0, room.width(), 10 * room.height()), Qt::TextWordWrap, text)
                                             : QRect(0, 0, label->fontMetrics().horizontalAdvance(text), 0);
      if (needed.width() > room.width() || needed.height() > room.height()) cut.push_back(text.toStdString());
    }
    return cut;
  }
  // Saves the main window as it stands under `name`; a blank image fails.
  void screenshot(const std::string& name) {
    const QImage shot = backend.window_of(*main_window)->window()->grab().toImage();
    const std::string folder = ::brenvox::testing::beside_this_program(TAVREL_ARTIFACT_DIR) + "/screenshots";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(shot.save(QString::fromStdString(folder + "/" + name), "PNG"));
    std::set<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 4) {
      for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8u) << "the screenshot is blank";
  }

  std::shared_ptr<brenvox::forms::Form> main_window;
  std::unique_ptr<DemoSite> site;

 private:
  brenvox::forms::Rect main_window_bounds_;
};

}  // namespace tavrel::master_data::testing
