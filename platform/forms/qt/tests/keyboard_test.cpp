// A person's keys on the Qt backend: buttons pressed with Space, Enter and
// their mnemonics, lists moved with the arrows and by typing, and text
// fields with the clipboard and undo, the program's key filters running
// first and the model seeing every edit.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QListWidget>
#include <QPushButton>

#include "platform/forms/list_box.h"
#include "platform/forms/qt/tests/qt_fixture.h"
#include "platform/forms/text_box.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace brenvox::forms {
namespace {

// A field, a label that names it, and two buttons of which the second is the default.
class Entry : public Form {
 public:
  explicit Entry(Application& app) : Form(app, "Entry") {
    name_label.set_caption("&Nome");
    name_label.move({120, 120, 1200, 285});
    name.move({1400, 120, 2400, 315});
    generate.set_caption("&Genera");
    generate.move({120, 600, 1600, 435});
    generate.on_click = [this] { ++generated; };
    close.set_caption("Chiudi");
    close.move({1800, 600, 1600, 435});
    close.set_default(true);
    close.on_click = [this] { ++closed; };
    move({0, 0, 4800, 1800});
  }
  TextBox& first = add<TextBox>("Text1");
  Label& name_label = add<Label>("Label1");
  TextBox& name = add<TextBox>("Text2");
  CommandButton& generate = add<CommandButton>("Command1");
  CommandButton& close = add<CommandButton>("Command2");
  int generated = 0;
  int closed = 0;
};

using KeyboardTest = QtFormsTest;

TEST_F(KeyboardTest, SpaceAndEnterPressTheFocusedButtonWhichShowsItsFocusMark) {
  auto form = app.create<Entry>();
  show(*form);
  form->generate.set_focus();
  backend.flush();
  EXPECT_EQ(focus(), widget(form->generate));
  EXPECT_TRUE(focus()->window()->testAttribute(Qt::WA_KeyboardFocusChange)) << "no focus mark is drawn";

  key(Qt::Key_Space);
  EXPECT_EQ(form->generated, 1);
  // The focused button stands in for the default one.
  key(Qt::Key_Return);
  EXPECT_EQ(form->generated, 2);
  EXPECT_EQ(form->closed, 0);
  // Away from the buttons, Enter goes to the default button.
  form->first.set_focus();
  backend.flush();
  key(Qt::Key_Return);
  EXPECT_EQ(form->closed, 1);
}

TEST_F(KeyboardTest, AltMnemonicsClickButtonsAndFocusTheFieldALabelNames) {
  auto form = app.create<Entry>();
  show(*form);
  form->first.set_focus();
  backend.flush();

  key(Qt::Key_G, Qt::AltModifier);
  QTRY_COMPARE_WITH_TIMEOUT(form->generated, 1, 2000);
  EXPECT_EQ(form->focused(), &form->generate);
  EXPECT_EQ(form->first.text(), "") << "the mnemonic typed a character";

  key(Qt::Key_N, Qt::AltModifier);
  EXPECT_EQ(form->focused(), &form->name);
  EXPECT_EQ(focus(), widget(form->name));

  // A letter that names no mnemonic types nothing either.
  key(Qt::Key_Z, Qt::AltModifier);
  EXPECT_EQ(form->name.text(), "");
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->name))->text(), "");
}

class Places : public Form {
 public:
  explicit Places(Application& app) : Form(app, "Places") {
    for (const char* place : {"Bari", "Genova", "Milano", "Modena", "Roma", "Torino"}) list.add_item(place);
    list.move({120, 120, 2400, 1500});
    list.on_click = [this] { clicks.push_back(list.list_index()); };
    list.on_key_down = [this](int& key, int) { keys.push_back(key); };
  }
  ListBox& list = add<ListBox>("List1");
  std::vector<int> clicks;
  std::vector<int> keys;
};

TEST_F(KeyboardTest, ListsMoveWithTheArrowsAndFindItemsByTyping) {
  auto form = app.create<Places>();
  show(*form);
  form->list.set_list_index(0);
  form->clicks.clear();
  backend.flush();

  key(Qt::Key_Down);
  key(Qt::Key_Down);
  EXPECT_EQ(form->list.list_index(), 2);
  key(Qt::Key_End);
  EXPECT_EQ(form->list.list_index(), 5);
  key(Qt::Key_Up);
  EXPECT_EQ(form->list.list_index(), 4);
  EXPECT_EQ(form->clicks, (std::vector<int>{1, 2, 5, 4}));
  EXPECT_EQ(form->keys, (std::vector<int>{vk::kDown, vk::kDown, vk::kEnd, vk::kUp}));

  type("g");
  EXPECT_EQ(form->list.list(form->list.list_index()), "Genova");
  QTest::qWait(QApplication::keyboardInputInterval() + 50);
  type("mod");
  EXPECT_EQ(form->list.list(form->list.list_index()), "Modena");
  EXPECT_EQ(static_cast<QListWidget*>(widget(form->list))->currentRow(), form->list.list_index());
}

// A field whose KeyPress refuses digits and that counts its Change events.
class Letters : public Form {
 public:
  explicit Letters(Application& app) : Form(app, "Letters") {
    field.move({120, 120, 3000, 315});
    field.on_key_press = [](int& character) {
      if (character >= '0' && character <= '9') character = 0;
    };
    field.on_change = [this] { ++changes; };
  }
  TextBox& field = add<TextBox>("Text1");
  int changes = 0;
};

TEST_F(KeyboardTest, FieldsCopyPasteAndUndoWithTheModelSeeingEveryEdit) {
  auto form = app.create<Letters>();
  show(*form);
  type("ab1c");
  EXPECT_EQ(form->field.text(), "abc") << "the program's filter did not run first";
  EXPECT_EQ(form->changes, 3);

  key(Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(form->field.sel_length(), 3);
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "abc");
  key(Qt::Key_End);
  EXPECT_EQ(form->field.sel_start(), 3);
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->field.text(), "abcabc");
  EXPECT_EQ(form->field.sel_start(), 6);

  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->field.text(), "abc");
  key(Qt::Key_X, Qt::ControlModifier);  // nothing selected: nothing cut
  EXPECT_EQ(form->field.text(), "abc");
  key(Qt::Key_Backspace);
  EXPECT_EQ(form->field.text(), "ab");
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->field))->text(), "ab");

  // Text set by code reaches the widget.
  form->field.set_text("Roma");
  backend.flush();
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->field))->text(), "Roma");
}

// What the open pop-up menu offers, as plain captions; chooses the action
// that reads `choose`, or closes the menu.
QStringList choose_in_popup(const QString& choose) {
  QStringList names;
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!menu) return names;
  QAction* chosen = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    const QString caption = action->text().section('\t', 0, 0).remove('&');
    names << caption;
    if (caption == choose) chosen = action;
  }
  if (chosen) {
    chosen->trigger();
  }
  menu->close();
  return names;
}

// A right press and the context-menu request the desktop makes of it.
void right_click(QWidget* target) {
  const QPoint at = target->rect().center();
  QTest::mousePress(target, Qt::RightButton, {}, at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
  QApplication::sendEvent(target, &request);
  QTest::mouseRelease(target, Qt::RightButton, {}, at);
}

// A password field as the login has it: the model keeps what is typed, the
// screen shows the form's own character for each one, not the style's bullet.
TEST_F(KeyboardTest, APasswordFieldShowsItsCharacterForEachOneTyped) {
  auto form = app.create<Letters>();
  form->field.set_password_char('*');
  show(*form);
  type("pw");
  EXPECT_EQ(form->field.text(), "pw");
  auto* edit = static_cast<QLineEdit*>(widget(form->field));
  EXPECT_EQ(edit->displayText().toStdString(), "**");

  form->field.set_password_char(0);
  backend.flush();
  EXPECT_EQ(edit->displayText().toStdString(), "pw");
}

TEST_F(KeyboardTest, TheStandardContextMenuPastesIntoTheModelUnlessTheProgramHasItsOwn) {
  auto form = app.create<Letters>();
  show(*form);
  QApplication::clipboard()->setText("Verdi");
  right_click(widget(form->field));
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != nullptr, 2000);
  // The desktop's standard menu, in Italian.
  const QStringList offered = choose_in_popup("Incolla");
  backend.flush();
  EXPECT_TRUE(offered.contains("Annulla")) << offered.join(",").toStdString();
  EXPECT_EQ(form->field.text(), "Verdi") << "the paste did not reach the model";

  // A program that opens a menu of its own on the right button; that menu
  // waits for a choice, so the person's answer comes from a timer.
  MenuItem own("mnuCopia", "");
  own.add("mnuCopiaCodice", "&Copia");
  form->field.on_mouse_down = [&](MouseButton button, int, int, int) {
    if (button == MouseButton::right) app.popup_menu(own);
  };
  QStringList own_offered;
  QTimer::singleShot(50, [&] { own_offered = choose_in_popup(""); });
  right_click(widget(form->field));
  QTest::qWait(100);
  EXPECT_EQ(own_offered.size(), 1) << "the program's own menu was not shown";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the standard menu followed the program's own";
}

}  // namespace
}  // namespace brenvox::forms
