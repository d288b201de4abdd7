// Windows and services on the Qt backend: message boxes that speak
// Italian, a window that keeps painting while a worker thread posts its
// progress, a maximized child whose caption goes to the main title, a child
// larger than the main window that scrolls, and captions that are not
// clipped.
#include <QAbstractButton>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/forms/text_box.h"
#include "platform/forms/qt/qt_services.h"
#include "platform/forms/qt/qt_text.h"
#include "platform/forms/qt/tests/qt_fixture.h"

namespace brenvox::forms {
namespace {

using WindowsTest = QtFormsTest;

// The texts of the open box's buttons; then a click on the one that reads `choose`.
QStringList answer_box(const QString& choose) {
  // An empty list means the active modal window is no message box, or there is none. Nothing is
  // clicked then.
  QStringList texts;
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!box) return texts;
  // The texts are read in a loop of their own, before the click that ends the box.
  for (QAbstractButton* button : box->buttons()) texts << button->text();
  for (QAbstractButton* button : box->buttons()) {
    // The whole text has to match, mnemonic sign included: "&No" finds the button, "No" would not.
    // Without a match the box stays open.
    if (button->text() == choose) button->click();
  }
  return texts;
}

TEST_F(WindowsTest, MessageBoxesSpeakItalianAndAnswerWithTheButtonChosen) {
  QtMessageBoxes boxes;
  struct Case {
    MsgButtons buttons;
    QString choose;
    MsgAnswer answer;
  };
  const Case cases[] = {
      {MsgButtons::yes_no_cancel, "&No", MsgAnswer::no},
      {MsgButtons::yes_no, QString::fromUtf8("&Sì"), MsgAnswer::yes},
      {MsgButtons::ok_cancel, "Annulla", MsgAnswer::cancel},
      {MsgButtons::ok, "OK", MsgAnswer::ok},
  };
  // Paired with `cases` by index, so a case added or moved there needs the same change here.
  const QStringList texts[] = {
      {QString::fromUtf8("&Sì"), "&No", "Annulla"},
      {QString::fromUtf8("&Sì"), "&No"},
      {"OK", "Annulla"},
      {"OK"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    QStringList shown;
    // Queued before the box opens, because show() returns only with an answer: the timer fires
    // inside the box's own event loop. The references it captures outlive that call.
    QTimer::singleShot(0, [&] { shown = answer_box(cases[i].choose); });
    const MsgAnswer answer = boxes.show({"Stampo la scheda ?", "Codice fiscale", MsgIcon::question, cases[i].buttons});
    EXPECT_EQ(answer, cases[i].answer) << i;
    // The order of the buttons on the screen is the style's; the texts are the system's.
    QStringList sorted_shown = shown;
    QStringList sorted_texts = texts[i];
    sorted_shown.sort();
    sorted_texts.sort();
    EXPECT_EQ(sorted_shown, sorted_texts) << i;
  }
}

TEST_F(WindowsTest, EscapeAnswersCancel) {
  QtMessageBoxes boxes;
  // The key goes to the box itself from within its event loop. Nothing here clicks Cancel, so the
  // answer has to come from Escape alone.
  QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
  EXPECT_EQ(boxes.show({"Eliminare 2 elementi ?", "", MsgIcon::none, MsgButtons::ok_cancel}), MsgAnswer::cancel);
}

// White ground with one label in the upper left. At 15 twips to the pixel the form is 320 by 80
// and the label ends near 275 by 29, so the lower right corner shows bare background.
class Progress : public Form {
 public:
  explicit Progress(Application& app) : Form(app, "Progress") {
    move({0, 0, 4800, 1200});
    set_back_color(colors::kWhite);
    state.move({120, 120, 4000, 315});
    state.set_caption("In attesa");
  }
  Label& state = add<Label>("Label1");
};

TEST_F(WindowsTest, AWindowKeepsPaintingWhileAWorkerThreadPostsItsProgress) {
  auto form = app.create<Progress>();
  show(*form);
  constexpr int kSteps = 20;
  std::atomic<bool> painted_while_working = false;
  QEventLoop loop;
  // A guard against hanging: the worker needs about 20 x 10 ms, and after 10 seconds the loop ends
  // even if the last step never came.
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.start(10000);
  std::thread worker([&] {
    for (int step = 1; step <= kSteps; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // The worker touches no form or widget itself, since Qt's widgets belong to the main thread.
      // `step` is captured by value because the worker's loop moves on before the posted function
      // runs.
      app.post([&, step] {
        // Whole-number percentages: step 1 gives 100 / 20 = 5%, step 10 gives 50%, step 20 gives
        // 100%.
        form->state.set_caption(std::to_string(step * 100 / kSteps) + "%");
        if (step == kSteps / 2) {
          // Halfway the window shows the progress, not a black or stale picture.
          backend.flush();
          const QImage shot = backend.window_of(*form)->grab().toImage();
          // Two pixels in from the lower right corner, clear of the label, so white means the
          // form's background was really painted.
          painted_while_working = shot.pixelColor(shot.width() - 2, shot.height() - 2) == QColor(Qt::white);
        }
        if (step == kSteps) loop.quit();
      });
    }
  });
  // The loop has to run before the join: joining first would block the very thread that carries
  // out the posted steps.
  loop.exec();
  worker.join();
  backend.flush();
  // A single-shot timer that is still active has not fired, so the loop was ended by the last step
  // and not by the guard.
  EXPECT_TRUE(limit.isActive()) << "the posted progress never arrived";
  EXPECT_TRUE(painted_while_working);
  EXPECT_EQ(static_cast<QLabel*>(widget(form->state))->text(), "100%");
}

// The main window the tests below put their children in, 600 by 466 pixels at 15 twips to the
// pixel.
class Main : public Form {
 public:
  explicit Main(Application& app) : Form(app, "Principale", FormKind::mdi_main) {
    set_caption("Codice Fiscale");
    move({0, 0, 9000, 7000});
  }
};

class Child : public Form {
 public:
  explicit Child(Application& app) : Form(app, "MainForm", FormKind::mdi_child) {
    set_caption("Generazione");
    set_control_box(false);
    set_window_state(WindowState::maximized);
  }
};

TEST_F(WindowsTest, AMaximizedChildWithoutControlBoxShowsItsCaptionInTheMainTitle) {
  auto main = app.create<Main>();
  auto child = app.create<Child>();
  show(*main);
  app.show(*child);
  backend.after_input();
  backend.flush();
  QWidget* frame = backend.window_of(*main);
  EXPECT_EQ(frame->windowTitle(), "Codice Fiscale - [Generazione]");
  auto* sub = qobject_cast<QMdiSubWindow*>(backend.window_of(*child));
  ASSERT_NE(sub, nullptr);
  // The form's content starting at the sub window's very top means no title bar is left above it.
  EXPECT_EQ(sub->widget()->geometry().top(), 0) << "an empty title band above the child";
}

// A child larger than the main window's area stays inside it and scrolls
// its controls; the program reads the size it got. A person's resize
// reaches the program too.
TEST_F(WindowsTest, AChildLargerThanTheMainWindowStaysInsideAndScrolls) {
  auto main = app.create<Main>();
  auto child = app.create<Form>("Wide", FormKind::mdi_child);
  // About 1333 by 800 pixels, more than twice the main window's width, so it cannot fit.
  child->move({0, 0, 20000, 12000});
  TextBox& far = child->add<TextBox>("Far");
  // Ends at 19500 by 10300 twips, within the size asked for but far outside the main window, so it
  // is reached only by scrolling both ways.
  far.move({18000, 10000, 1500, 300});
  show(*main);
  app.show(*child);
  backend.after_input();
  backend.flush();
  QApplication::processEvents();
  backend.flush();
  auto* sub = qobject_cast<QMdiSubWindow*>(backend.window_of(*child));
  ASSERT_NE(sub, nullptr);
  // Sub windows are children of the area's viewport, so both rectangles are in the same
  // coordinates.
  const QRect area = sub->mdiArea()->viewport()->rect();
  EXPECT_TRUE(area.contains(sub->geometry())) << "the child grows out of the main window";
  auto* scroller = qobject_cast<QScrollArea*>(sub->widget());
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
  EXPECT_LT(child->bounds().width, 20000) << "the program is not told the size it got";

  // Qt is given pixels and the form reports twips, 15 to the pixel: 300 by 200 becomes 4500 by
  // 3000.
  sub->resize(300, 200);
  backend.flush();
  EXPECT_EQ(child->bounds().width, 300 * 15);
  EXPECT_EQ(child->bounds().height, 200 * 15);
}

// A dialog opened over an active child is centred on that child where the
// screen shows it, not at the child's place inside the main window.
TEST_F(WindowsTest, ACentredDialogOverAChildStandsOverThatChild) {
  auto main = app.create<Main>();
  // Away from the screen's corner on purpose: at 0,0 the child's place in the main window and its
  // place on the screen would nearly agree, and mixing them up would go unnoticed.
  main->move({3000, 3000, 9000, 7000});
  auto child = app.create<Form>("Small", FormKind::mdi_child);
  child->move({0, 0, 3000, 1500});
  auto dialog = app.create<Form>("Dialog");
  dialog->set_centered(true);
  dialog->move({0, 0, 3000, 1500});
  show(*main);
  app.show(*child);
  backend.after_input();
  backend.flush();
  app.show(*dialog);
  backend.after_input();
  backend.flush();
  QWidget* child_widget = backend.window_of(*child);
  const QRect child_on_screen(child_widget->mapToGlobal(QPoint(0, 0)), child_widget->size());
  const QPoint centre = backend.window_of(*dialog)->frameGeometry().center();
  // The distance is across plus down, so 15 and 20 pixels off make 35 and pass. The slack leaves
  // room for window frames and rounding.
  EXPECT_LE((centre - child_on_screen.center()).manhattanLength(), 40)
      << "dialog centre " << centre.x() << "," << centre.y() << ", child centre " << child_on_screen.center().x()
      << "," << child_on_screen.center().y();
}

// Centred on a small owner at the screen's edge, a wider dialog is moved
// onto the screen rather than cut by it.
TEST_F(WindowsTest, ACentredDialogWiderThanItsOwnerStaysOnTheScreen) {
  auto main = app.create<Main>();
  main->move({0, 0, 4000, 3000});
  auto dialog = app.create<Form>("Dialog");
  dialog->set_centered(true);
  // Centred on an owner 4000 twips wide, a width of 12000 would start at 2000 - 6000 = -4000, left
  // of the screen.
  dialog->move({0, 0, 12000, 3000});
  show(*main);
  backend.after_input();
  backend.flush();
  app.show(*dialog);
  backend.after_input();
  backend.flush();
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  const QRect placed = backend.window_of(*dialog)->geometry();
  EXPECT_GE(placed.left(), screen.left());
  EXPECT_GE(placed.top(), screen.top());
}

TEST_F(WindowsTest, AMainWindowThatMayNotGrowHasNoMaximizeBoxAndAFixedSize) {
  auto main = app.create<Main>();
  main->set_sizable(false);
  main->set_max_button(false);
  show(*main);
  backend.flush();
  QWidget* frame = backend.window_of(*main);
  EXPECT_FALSE(frame->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  // Qt honours single title bar hints, such as a missing maximize box, only together with this
  // flag.
  EXPECT_TRUE(frame->windowFlags().testFlag(Qt::CustomizeWindowHint));
  // Equal smallest and largest sizes are how Qt holds a window at a fixed size.
  EXPECT_EQ(frame->minimumSize(), frame->maximumSize());
}

class Menus : public Form {
 public:
  explicit Menus(Application& app) : Form(app, "frmAbout") {
    // add() gives back the new item, so the second call puts its entry under "&File" and not
    // beside it on the bar.
    menu().add("mnuFile", "&File").add("mnuEsci", "&Esci");
  }
};

// Top-level captions only, without the hidden ones. A window that is no QMainWindow gives an empty
// list too, just like a bar with nothing to show.
QStringList menu_bar_captions(QWidget* window) {
  QStringList captions;
  auto* frame = qobject_cast<QMainWindow*>(window);
  if (!frame) return captions;
  for (QAction* action : frame->menuBar()->actions()) {
    if (action->isVisible()) captions << action->text();
  }
  return captions;
}

TEST_F(WindowsTest, MenuBarsShowOnAnyWindowAndFollowChangesMadeLater) {
  auto main = app.create<Main>();
  auto top = app.create<Menus>();
  show(*main);
  EXPECT_EQ(menu_bar_captions(backend.window_of(*main)), QStringList{});
  // Added once the window is already on the screen: the bar has to pick it up at the next flush.
  main->menu().add("mnuArchivi", "&Archivi").add("mnuStrade", "&Strade");
  backend.flush();
  EXPECT_EQ(menu_bar_captions(backend.window_of(*main)), QStringList{"&Archivi"});
  show(*top);
  EXPECT_EQ(menu_bar_captions(backend.window_of(*top)), QStringList{"&File"});
  top->menu().find("mnuFile")->set_visible(false);
  backend.flush();
  EXPECT_EQ(menu_bar_captions(backend.window_of(*top)), QStringList{});
}

class Captions : public Form {
 public:
  explicit Captions(Application& app) : Form(app, "Captions") {
    move({0, 0, 4800, 1800});
    // Sized for the system's narrow dialog font.
    title.set_caption("Data di nascita (gg/mm/aa)");
    // About 126 by 13 pixels, tight for this caption in a wider font.
    title.move({120, 120, 1900, 195});
  }
  Label& title = add<Label>("Label1");
};

TEST_F(WindowsTest, CaptionsAreNotClippedByTheirBoxes) {
  auto form = app.create<Captions>();
  show(*form);
  auto* label = static_cast<QLabel*>(widget(form->title));
  // Measured with the label's own font and wrapped at its real width. The height of 1000 is only
  // ample room, so the result is what the text needs.
  const QRect needed =
      QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap, label->text());
  EXPECT_LE(needed.width(), label->width());
  EXPECT_LE(needed.height(), label->height());
}

}  // namespace
}  // namespace brenvox::forms
