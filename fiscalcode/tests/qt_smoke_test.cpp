// The program's windows on the Qt backend, headless on the offscreen
// platform: a person's keys and clicks go to the widgets, the code comes
// out, and a screenshot of the main window is kept as a test artifact.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTest>
#include <filesystem>
#include <set>

#include "fiscalcode/resources.h"
#include "fiscalcode/tests/test_folder.h"
#include "fiscalcode/windows/generation_form.h"
#include "fiscalcode/windows/main_window.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/qt/qt_backend.h"
#include "platform/os/tests/beside_this_program.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace brenvox::nerbal {
namespace {

using namespace brenvox::forms;

class QtSmokeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "nerbal_qt_smoke";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run: a QApplication destroyed among the static
    // objects at exit would outlive parts of Qt it still uses.
    static QApplication* qt = new QApplication(argc, argv);
    (void)qt;
  }

  // Keys go to the widget of the control that has the focus in the model.
  void type(const char* text) {
    QWidget* target = backend.widget_of(*program.app().keyboard_form()->focused());
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, text);
    backend.flush();
  }
  void tab() {
    QWidget* target = backend.widget_of(*program.app().keyboard_form()->focused());
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Tab);
    backend.flush();
  }

  testing::TestFolder tmp;
  TableFiles files{tmp.path()};
  HeadlessDriver doubles{local_time(2026, 12, 14, 10, 0, 0), tmp / "prints"};
  NerbalWindows program{doubles.services(), files, tmp.path()};
  QtBackend backend{program.app()};
};

TEST_F(QtSmokeTest, GeneratesACodeAndKeepsAScreenshot) {
  files.ExtractResource(kTableFileName, kMunicipalityTableResource);
  program.start();
  backend.flush();
  QWidget* window = backend.window_of(program.main_window());
  ASSERT_NE(window, nullptr);
  window->resize(900, 640);
  window->show();
  QApplication::processEvents();

  GenerationForm& generation = program.generation();
  QTest::mouseClick(backend.widget_of(generation.surname), Qt::LeftButton);
  backend.flush();
  type("verdi");
  tab();
  type("anna");
  tab();
  type("f");
  tab();
  type("050360");
  tab();
  type("san remo");
  tab();
  EXPECT_EQ(generation.birth_date.text(), "05/03/60");
  EXPECT_EQ(generation.province.caption(), "IM");
  QTest::mouseClick(backend.widget_of(generation.generate), Qt::LeftButton);
  backend.flush();
  QApplication::processEvents();
  EXPECT_EQ(generation.code.caption(), "VRDNNA60C45I138E");
  EXPECT_EQ(doubles.boxes.shown.size(), 0u);

  const QImage shot = window->grab().toImage();
  const std::string folder = ::brenvox::testing::beside_this_program(NERBAL_ARTIFACT_DIR);
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/nerbal-main-window.png";
  ASSERT_TRUE(shot.save(QString::fromStdString(path), "PNG"));
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 4) {
    for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 8u) << "the screenshot is blank";
}

}  // namespace
}  // namespace brenvox::nerbal
