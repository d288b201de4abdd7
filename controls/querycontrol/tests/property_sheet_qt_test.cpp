// The property sheet on the Qt backend under the offscreen platform: real
// keys typed into its fields, its pages switched, OK clicked; a screenshot
// of the sheet is kept in the build's artifacts.
#include <QDir>
#include <QTabWidget>

#include "controls/querycontrol/control_dialogs.h"
#include "controls/querycontrol/query_control.h"
#include "controls/querycontrol/testing/recording_client_api.h"
#include "platform/forms/qt/tests/qt_fixture.h"
#include "platform/os/tests/beside_this_program.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace brenvox::corvinde {
namespace {

class PropertySheetQt : public forms::QtFormsTest {
 protected:
  testing::RecordingClientApi api;
  QueryResults results;
  QueryControl control{app, api, results};
};

TEST_F(PropertySheetQt, TypedLoginReachesTheControl) {
  control.Host = "Acqua";
  auto sheet = app.create<PropertySheet>(control);
  show(*sheet);
  QTest::mouseClick(widget(sheet->user), Qt::LeftButton);
  backend.flush();
  type("op1");
  key(Qt::Key_Tab);
  type("segreta");
  EXPECT_EQ(sheet->password.text(), "segreta");

  const std::string folder = ::brenvox::testing::beside_this_program(CORVINDE_ARTIFACT_DIR) + "/screenshots";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  const QImage shot = backend.window_of(*sheet)->grab().toImage();
  EXPECT_FALSE(shot.isNull());
  ASSERT_TRUE(shot.save(QString::fromStdString(folder + "/corvinde-property-sheet.png"), "PNG"));

  sheet->pages.choose("Messaggi");
  backend.flush();
  EXPECT_TRUE(widget(sheet->dal_text)->isVisible());
  EXPECT_FALSE(widget(sheet->host)->isVisible());

  QTest::mouseClick(widget(sheet->get<forms::CommandButton>("cmdOK")), Qt::LeftButton);
  backend.flush();
  EXPECT_EQ(control.User, "op1");
  EXPECT_EQ(control.Passwd, "segreta");
  EXPECT_EQ(control.Host, "Acqua");
  EXPECT_FALSE(sheet->visible());
}

}  // namespace
}  // namespace brenvox::corvinde
