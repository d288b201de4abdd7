// The streets form on the Qt backend under the offscreen platform, on the
// real engine and a copy of the demonstration site: a person types a new
// street with real key events, the municipality lookup fills the postal
// code, the street is saved and its row is in the database; a screenshot
// of the main window with the form goes to the build's artifacts.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/forms/tests/qt_master_form_fixture.h"
#include "app/records/save_record.h"

// The desktop's font library keeps a cache for the life of the process,
// which the leak checker of sanitizer builds would report as ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace tavrel::master_data {
namespace {

using brenvox::controls::FormValue;
using testing::trimmed;

using QtStreetsTest = testing::QtMasterFormTest;

TEST_F(QtStreetsTest, APersonTypesANewStreetAndSavesIt) {
  auto form = site->open("Strade");
  backend.after_input();
  backend.flush();
  QTest::mouseClick(widget(form->Fendrix1(0)), Qt::LeftButton);
  backend.flush();
  type("13");
  key(Qt::Key_Tab);
  type("via delle rose");
  key(Qt::Key_Tab);
  type("017151");
  key(Qt::Key_Tab);  // the lookup fills field 3 and Enter moves on from it
  backend.flush();
  EXPECT_EQ(form->focused(), &form->Fendrix1(4));
  type("s");
  key(Qt::Key_Tab);

  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(13));
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA DELLE ROSE"));
  EXPECT_EQ(form->Fendrix1(3).valore(), FormValue::text("25050"));
  EXPECT_EQ(form->Fendrix1(4).valore(), FormValue::text("S"));
  const auto labels = widget(form->Fendrix1(2))->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(trimmed(labels.front()->text().toStdString()), "PROVAGLIO D'ISEO");
  EXPECT_EQ(site->bars.help_line, "");

  // Salva, as the toolbar and F5 run it: the engine's question, the insert,
  // the record reloaded with who saved it.
  doubles.boxes.expect({"Aggiorno Strade ?", brenvox::MsgAnswer::ok, std::nullopt, std::nullopt,
                        brenvox::MsgButtons::ok_cancel});
  EXPECT_EQ(records::SaveRecord(*form, false, false), records::SaveOutcome::saved);
  backend.flush();
  EXPECT_EQ(site->rows("select stdescr, stcodco, st__cap, stfogna, User from ana__str where stcodic = 13;"),
            std::vector<std::string>{"VIA DELLE ROSE|017151|25050|S|mario"});
  EXPECT_EQ(trimmed(static_cast<QLabel*>(widget(*form->User()))->text().toStdString()), "mario");
  screenshot("tavrel-strade.png");
}

}  // namespace
}  // namespace tavrel::master_data
