// A program on the Qt backend under the offscreen platform: the services
// are the headless doubles, the screen is Qt's, and a person's keys and
// clicks are real Qt events sent to the widget that has the focus.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"
#include "platform/forms/qt/qt_backend.h"

namespace brenvox::forms {

class QtFormsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "platform_forms_qt_tests";
    static char* argv[] = {name, nullptr};
    // Kept for the whole run: a QApplication destroyed among the static
    // objects at exit would outlive parts of Qt it still uses.
    static QApplication* qt = new QApplication(argc, argv);
    (void)qt;
  }

  // Shows the form and waits until its window is the active one.
  void show(Form& form) {
    app.show(form);
    backend.after_input();
    backend.flush();
    QWidget* window = backend.window_of(form)->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    backend.flush();
  }

  QWidget* widget(const Control& control) const { return backend.widget_of(control); }

  // Where the desktop sends keys: the widget that has the focus.
  QWidget* focus() const {
    QWidget* target = QApplication::focusWidget();
    EXPECT_NE(target, nullptr);
    return target;
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focus(), key, modifiers);
    backend.flush();
  }
  void type(const char* text) {
    QTest::keyClicks(focus(), text);
    backend.flush();
  }

  HeadlessDriver doubles{local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  Application app{doubles.services(), "Prova"};
  QtBackend backend{app};
};

}  // namespace brenvox::forms
