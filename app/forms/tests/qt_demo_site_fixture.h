// A master-data form's test on the Qt backend under the offscreen platform:
// the main window of a given size, a demonstration site served on the real
// engine (testing::DemoSite), input fields with their Qt views, and the
// screenshot of the main window written to the build's artifacts.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/forms/tests/demo_site_fixture.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "platform/forms/qt/tests/qt_fixture.h"

namespace tavrel::forms::testing {

class QtDemoSiteTest : public brenvox::forms::QtFormsTest {
 protected:
  // `width` and `height` are the main window's size in twips, room for
  // the form under test.
  void open_site(int width, int height) {
    brenvox::fendrix::add_input_field_view(backend.views());
    main_window = app.create<brenvox::forms::Form>("frmMain", brenvox::forms::FormKind::mdi_main);
    main_window->set_caption("Tavrel");
    main_window->move({0, 0, width, height});
    show(*main_window);
    site = std::make_unique<DemoSite>(app, *main_window);
    ASSERT_TRUE(site->connected());
  }
  void TearDown() override {
    EXPECT_EQ(doubles.boxes.pending(), 0u) << "expected message boxes not shown";
    site.reset();
  }
  // Saves the main window's picture as artifacts/screenshots/`name`.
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
  std::unique_ptr<DemoSite> site;
};

}  // namespace tavrel::forms::testing
