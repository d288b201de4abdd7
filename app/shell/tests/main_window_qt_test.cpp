// Main and the main window on the Qt backend under the offscreen platform,
// on the real engine and a demonstration site: the login is answered with
// real clicks, the main window shows its toolbar with the capacity list and
// its status bar around the children, the streets form switches the
// toolbar's buttons, a screenshot goes to the build's artifacts, and the
// place a person leaves the window in is saved at exit.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QTimer>
#include <QToolBar>
#include <filesystem>

#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "app/testing/demo_site.h"
#include "app/shell/startup.h"
#include "app/shell/tests/shell_test_context.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "platform/forms/qt/tests/qt_fixture.h"
#include "platform/forms/text_box.h"
#include "platform/os/tests/beside_this_program.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace tavrel::shell {
namespace {

namespace forms = brenvox::forms;
using records::testing::DemoSite;

class QtMainWindowTest : public forms::QtFormsTest {
 protected:
  void SetUp() override { brenvox::fendrix::add_input_field_view(backend.views()); }
  void TearDown() override {
    if (MainWindow* window = shell.main_window(); window && window->loaded()) app.unload(*window);
    EXPECT_EQ(doubles.boxes.pending(), 0u) << "expected message boxes not shown";
  }
  // Answers the login window once it is on the screen and its activation
  // has made its checks (its cover picture is gone).
  void answer_login() {
    QTimer::singleShot(10, [this] {
      forms::Form* login = app.find_form("frmLogin");
      if (!login || app.modal_stack().empty() || !widget(login->get<forms::CommandButton>("cmdOK"))->isVisible() ||
          login->get<forms::PictureBox>("Picture3").visible()) {
        return answer_login();
      }
      login->get<forms::TextBox>("txtUserName").set_text(DemoSite::kOperator);
      login->get<forms::TextBox>("txtPassword").set_text(DemoSite::kPassword);
      login->get<forms::TextBox>("txtArea").set_text(DemoSite::kArea);
      backend.flush();
      QTest::mouseClick(widget(login->get<forms::CommandButton>("cmdOK")), Qt::LeftButton);
    });
  }
  QAction* action(int item) {
    auto* bar = qobject_cast<QToolBar*>(widget(shell.main_window()->tbToolBar));
    const QString key = QString::fromStdString(shell.main_window()->tbToolBar.button(item).key);
    for (QAction* a : bar->actions()) {
      if (a->objectName() == key) return a;
    }
    return nullptr;
  }

  DemoSite site{DemoSite::demo_data()};
  records::ModuleState state;
  brenvox::corvinde::EngineClientApi api;
  ShellContext context = testing::test_context(app, state, testing::demo_program_site(site));
  Shell shell{context, api};
};

TEST_F(QtMainWindowTest, MainShowsTheWindowWhoseToolbarFollowsTheStreetsFormAndSavesItsPlace) {
  doubles.settings.save(app.title(), "Settings", "MainLeft", "1500");
  answer_login();
  shell.Main();
  backend.after_input();
  backend.flush();
  MainWindow* window = shell.main_window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->visible());
  QWidget* frame = backend.window_of(*window)->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
  backend.flush();

  EXPECT_EQ(window->sbStatusBar.panel(1), "mario  AREA1");
  auto* list = qobject_cast<QListWidget*>(widget(window->List1));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 7);
  EXPECT_EQ(list->currentRow(), 1);
  ASSERT_NE(action(31), nullptr);
  EXPECT_TRUE(action(31)->isEnabled());
  EXPECT_FALSE(action(1)->isEnabled());

  // The capacity list sits on the toolbar, above the children's area.
  auto* area = frame->findChild<QMdiArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_LE(list->mapTo(frame, QPoint(0, list->height())).y(), area->mapTo(frame, QPoint(0, 0)).y());

  auto streets = state.data_form_makers.at("Strade")(app, state);
  records::OpenForm(*streets, true, "");
  backend.after_input();
  backend.flush();
  EXPECT_TRUE(action(1)->isEnabled());
  EXPECT_FALSE(action(31)->isEnabled());

  EXPECT_TRUE(frame->isMaximized());
  QTest::qWait(50);  // the toolbar lays its new buttons out
  const QImage shot = frame->grab().toImage();
  const std::string folder = ::brenvox::testing::beside_this_program(TAVREL_ARTIFACT_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(shot.save(QString::fromStdString(folder + "/tavrel-main-window.png"), "PNG"));

  // A person restores the window and moves it; the exit saves that place.
  frame->showNormal();
  QTest::qWait(50);
  EXPECT_EQ(window->window_state(), forms::WindowState::normal);
  EXPECT_EQ(frame->geometry(), QRect(100, 66, 433, 433)) << "the saved place under the maximized window";
  frame->setGeometry(30, 40, 500, 400);
  QTest::qWait(50);
  app.unload(*window);
  const auto setting = [this](const char* key) { return doubles.settings.get(app.title(), "Settings", key); };
  EXPECT_EQ(setting("MainLeft"), "450");
  EXPECT_EQ(setting("MainTop"), "600");
  EXPECT_EQ(setting("MainWidth"), "7500");
  EXPECT_EQ(setting("MainHeight"), "6000");
}

}  // namespace
}  // namespace tavrel::shell
