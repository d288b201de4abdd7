// Input fields on the Qt backend under the offscreen platform, typed into
// with real key events; a screenshot of the form is kept as an artifact. The
// property page over the same rules.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <set>

#include "controls/inputfield/field_rules.h"
#include "controls/inputfield/input_field.h"
#include "controls/inputfield/qt/input_field_view.h"
#include "controls/inputfield/qt/property_page.h"
#include "platform/forms/form.h"
#include "platform/forms/qt/tests/qt_fixture.h"
#include "platform/os/tests/beside_this_program.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace brenvox::fendrix {
namespace {

using controls::FormValue;

class Scheda : public forms::Form {
  FieldSharedState& shared_;  // first: the fields below take it

 public:
  Scheda(forms::Application& app, FieldSharedState& shared) : Form(app, "Scheda"), shared_(shared) {
    set_caption("Scheda cliente");
    move({0, 0, 6000, 3000});
    int top = 240;
    for (const char* caption : {"Codice IVA", "Data", "Importo", "Comune"}) {
      auto& label = add<forms::Label>(std::string("lbl") + caption);
      label.set_caption(caption);
      label.move({120, top + 30, 1400, 285});
      top += 480;
    }
    top = 240;
    for (InputField* field : {&codice, &data, &importo, &comune}) {
      field->move({1600, top, 4000, 315});
      top += 480;
    }
    codice.set_perc_stat(70);
    codice.set_valdecod("IVA ordinaria 22%");
    data.set_tipo(kind::kDate);
    data.set_lunghezza(8);
    importo.set_tipo(kind::kNumber);
    importo.set_decimali(2);
  }
  InputField& codice = add<InputField>("Fendrix1", 0, shared_);
  InputField& data = add<InputField>("Fendrix1", 1, shared_);
  InputField& importo = add<InputField>("Fendrix1", 2, shared_);
  InputField& comune = add<InputField>("Fendrix1", 3, shared_);
};

class QtInputFieldTest : public forms::QtFormsTest {
 protected:
  void SetUp() override { add_input_field_view(backend.views()); }
  FieldSharedState shared;
};

TEST_F(QtInputFieldTest, AFormOfFieldsTakesRealKeysAndIsShownWithItsDescriptions) {
  auto form = app.create<Scheda>(shared);
  show(*form);
  QTest::mouseClick(widget(form->data), Qt::LeftButton);
  backend.flush();
  type("31022011");
  doubles.boxes.expect({"Data non valida", MsgAnswer::ok, app.title(), MsgIcon::none, MsgButtons::ok});
  key(Qt::Key_Return);
  EXPECT_EQ(doubles.boxes.pending(), 0u);
  EXPECT_EQ(form->focused(), &form->data);
  EXPECT_EQ(form->data.text(), "31022011") << "the refused date stays for correction";
  key(Qt::Key_A, Qt::ControlModifier);
  type("05032011");
  key(Qt::Key_Return);
  EXPECT_EQ(form->focused(), &form->importo);
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->data))->text(), "05/03/2011");

  type("1a234.5.0");  // the letter and the second point are refused
  EXPECT_EQ(form->importo.text(), "1234.50");
  key(Qt::Key_Tab);
  EXPECT_EQ(form->importo.valore(), FormValue::real(1234.5));
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->importo))->text(), "1.234,50");

  // Delete erases the selection: the desktop sends it with the text of the
  // DEL character, which types nothing.
  type("X");
  static_cast<QLineEdit*>(widget(form->comune))->selectAll();
  QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier);
  backend.flush();
  EXPECT_EQ(form->comune.text(), "");
  type("forl");
  // A letter beyond ASCII, as a keyboard with it sends it.
  QTest::sendKeyEvent(QTest::Click, focus(), Qt::Key_Igrave, QString::fromUtf8("\u00EC"), Qt::NoModifier);
  backend.flush();
  EXPECT_EQ(form->comune.text(), "FORL\xCC");
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->comune))->text(), QString::fromUtf8("FORLÌ"));

  // Ctrl+V pastes through the field's rules, and the menu's Annulla undoes it.
  key(Qt::Key_Tab);
  EXPECT_EQ(form->focused(), &form->codice);
  EXPECT_EQ(form->comune.valore(), FormValue::text("FORL\xCC"));
  doubles.clipboard.set_text("22");
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->codice.text(), "22");
  form->codice.undo();
  EXPECT_EQ(form->codice.text(), "");
  type("22");

  const auto labels = widget(form->codice)->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels.front()->text(), "IVA ordinaria 22%");
  EXPECT_GT(labels.front()->x(), 0);

  QWidget* window = backend.window_of(*form)->window();
  const QImage shot = window->grab().toImage();
  const std::string folder = ::brenvox::testing::beside_this_program(FENDRIX_ARTIFACT_DIR) + "/screenshots";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(shot.save(QString::fromStdString(folder + "/fendrix-fields.png"), "PNG"));
  std::set<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 4) {
    for (int x = 0; x < shot.width(); x += 4) colours.insert(shot.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 8u) << "the screenshot is blank";
}

// What a clerk does with the mouse and the desktop's editing keys: nothing
// typed is lost on a click elsewhere, pasted text meets the field's rules,
// every sign typed meets the key filter, a double click reaches the program.
TEST_F(QtInputFieldTest, ClicksAndTheClipboardKeepTypedTextAndTheFieldsRules) {
  auto form = app.create<Scheda>(shared);
  show(*form);
  int double_clicks = 0;
  form->data.on_dbl_click = [&] { ++double_clicks; };
  QTest::mouseClick(widget(form->importo), Qt::LeftButton);
  backend.flush();
  type("2026");
  QTest::mouseClick(widget(form->comune), Qt::LeftButton);
  backend.flush();
  EXPECT_EQ(form->focused(), &form->comune);
  EXPECT_EQ(form->importo.valore(), FormValue::real(2026));
  EXPECT_EQ(static_cast<QLineEdit*>(widget(form->importo))->text(), "2.026,00");

  // Signs without a key code of their own meet the filter too. A click
  // puts the caret where it falls, as on every desktop.
  QTest::mouseClick(widget(form->importo), Qt::LeftButton);
  backend.flush();
  key(Qt::Key_A, Qt::ControlModifier);
  type("1/5,2,5");  // the slash and the second decimal sign are refused
  EXPECT_EQ(form->importo.text(), "15,25");
  // Pasted text (the program's clipboard): a date with slashes keeps its
  // digits; letters are refused.
  doubles.clipboard.set_text("31/12/2026 ore 10");
  QTest::mouseClick(widget(form->data), Qt::LeftButton);
  backend.flush();
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->data.text(), "31122026");
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->data.text(), "");
  key(Qt::Key_V, Qt::ControlModifier);
  key(Qt::Key_A, Qt::ControlModifier);
  key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(form->data.text(), "");
  EXPECT_EQ(doubles.clipboard.get_text(), "31122026");
  key(Qt::Key_V, Qt::ControlModifier);
  key(Qt::Key_A, Qt::ControlModifier);
  doubles.clipboard.clear();
  key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(doubles.clipboard.get_text(), "31122026");
  // A text field upper-cases what is pasted, up to the line's end.
  doubles.clipboard.set_text("forl\xEC\nseconda riga");
  QTest::mouseClick(widget(form->comune), Qt::LeftButton);
  backend.flush();
  EXPECT_EQ(form->data.valore(), *date_value({2026, 12, 31}));
  key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form->comune.text(), "FORL\xCC");

  // The desktop's double click: a click, then the second press.
  QTest::mouseClick(widget(form->data), Qt::LeftButton);
  QTest::mouseDClick(widget(form->data), Qt::LeftButton);
  backend.flush();
  EXPECT_EQ(double_clicks, 1);
  EXPECT_EQ(form->focused(), &form->data);
}

TEST_F(QtInputFieldTest, ThePropertyPagePrefillsByKindAndRefusesOutOfBoundsValues) {
  auto form = app.create<Scheda>(shared);
  InputField& field = form->comune;
  PropertyPage page(field);
  std::vector<std::string> reported;
  page.report = [&](const std::string& message) { reported.push_back(message); };
  auto* lunghezza = static_cast<QLineEdit*>(page.control(PageControl::lunghezza));
  auto* decimali = static_cast<QLineEdit*>(page.control(PageControl::decimali));
  EXPECT_EQ(lunghezza->text(), "0");
  EXPECT_FALSE(decimali->isEnabled());

  // A field of length 0 cannot be applied until a length is entered.
  EXPECT_FALSE(page.apply());
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported.front(), "Immettere un numero intero compreso tra 1 e 300.");

  page.kind_list()->setCurrentIndex(kind::kDate);
  emit page.kind_list()->activated(kind::kDate);
  EXPECT_EQ(lunghezza->text(), "8");
  EXPECT_EQ(decimali->text(), "0");
  EXPECT_FALSE(page.control(PageControl::maiuscolo)->isEnabled());
  ASSERT_TRUE(page.apply());
  EXPECT_EQ(field.tipo(), kind::kDate);
  EXPECT_EQ(field.lunghezza(), 8);
  EXPECT_EQ(field.max_length(), 8);
}

}  // namespace
}  // namespace brenvox::fendrix
