// What the faces of the queued meters list, due-date change, arrears,
// direct-debit charges, customer and readings lists, reading terminals'
// file and bulk billing do on the recording double: the mail banner, how
// the re-typed and range-bound fields take what a person types, the
// lookups, the mandatory fields. The faces themselves are in
// job_faces_test.cpp.
#include <gtest/gtest.h>

#include <cctype>

#include "controls/inputfield/field_label.h"
#include "app/requests/tests/request_mask_fixture.h"
#include "platform/forms/keys.h"

namespace tavrel::requests {
namespace {

using brenvox::fendrix::InputField;
using testing::FormValue;
using testing::RequestMaskTest;
using testing::Texts;
namespace vk = brenvox::forms::vk;

constexpr const char* kMailedTo = "Il file verr\xE0 inviato a:  ";

class QueuedLayoutTest : public RequestMaskTest {
 protected:
  // Clicks into a field, types and leaves it with Tab, as a person does; a
  // refused text shows the field's message and keeps the focus. A field out
  // of the tab sequence takes no click (code 11 has no tab stop), so it is
  // given the focus instead.
  void type_and_leave(MaskSel& mask, int index, const std::string& text, bool refused = false) {
    InputField& typed_into = mask.Fendrix1(index);
    if (typed_into.takes_focus()) {
      driver.click(typed_into);
    } else {
      typed_into.set_focus();
    }
    driver.type(text);
    if (refused) expect_message("Valore non accettabile: " + brenvox::fendrix::field_label(typed_into));
    driver.press(vk::kTab);
  }
};

TEST_F(QueuedLayoutTest, TheFilesSentByMailSayWhereTheyGo) {
  for (const std::string mail : {"mario@acqua.example", ""}) {
    state.UserEmail = mail;
    for (int code : {20, 13, 14, 15, 2, 9, 31, 11}) {
      SCOPED_TRACE("code " + std::to_string(code) + " mail '" + mail + "'");
      MaskSel& mask = open_job(code, true);
      const auto& banner = dynamic_cast<const brenvox::forms::Label&>(mask.control(kLabel2));
      const bool mailed = code == 20 || code == 2 || code == 9 || code == 31;
      EXPECT_EQ(banner.visible(), mailed);
      if (mailed) {
        EXPECT_EQ(banner.caption(), kMailedTo + mail);
      }
      app.unload(mask);
      app.run_until_idle();
    }
  }
}

TEST_F(QueuedLayoutTest, TheRangeFieldsRefuseOtherLetters) {
  struct Case {
    int code;
    int field;
    const char* typed;
    bool refused;
  };
  const Case cases[] = {
      {20, 4, "X", true}, {20, 4, "a", false}, {13, 5, "C", true}, {13, 5, "B", false}, {13, 4, "Q", true},
      {2, 4, "Z", true},  {9, 4, "S", false},  {31, 4, "P", true}, {11, 5, "X", true},  {11, 5, "P", false},
      {11, 4, "B", true}, {11, 4, "R", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " field " << c.field << " '" << c.typed << "'");
    MaskSel& mask = open_job(c.code, true);
    type_and_leave(mask, c.field, c.typed, c.refused);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    if (c.refused) {
      EXPECT_EQ(mask.focused(), &mask.Fendrix1(c.field));
    } else {
      EXPECT_EQ(mask.Fendrix1(c.field).input(), std::string(1, char(std::toupper(*c.typed))));
    }
    app.unload(mask);
    app.run_until_idle();
  }
}

// The meters list asks for a producer, the number of dials and the calibre
// in the design's period, letters and payment fields.
TEST_F(QueuedLayoutTest, TheMetersListRetypesThePeriodLettersAndPaymentFields) {
  MaskSel& mask = open_job(20, true);
  // Dials and calibre take up to four digits and no letters; the calibre no
  // longer knows the payment letters.
  type_and_leave(mask, 7, "12345");
  EXPECT_EQ(mask.Fendrix1(7).input(), "1234");
  driver.type_into(mask.Fendrix1(5), "P");
  EXPECT_EQ(mask.Fendrix1(5).text(), "");
  driver.press(vk::kTab);
  type_and_leave(mask, 5, "40");
  EXPECT_EQ(mask.Fendrix1(5).valore(), FormValue::real(40));

  // The producer's code has three digits; its lookup describes it and fills
  // neither the year nor the dials.
  api.select("Select FABBRICA.DESCRI from FABBRICA where FABBRICA.CODICE = 123 for extract;",
             {texts({"SENSUS"})}, 1);
  forget_programs();
  driver.type_into(mask.Fendrix1(0), "1234");
  driver.press(vk::kTab);
  EXPECT_EQ(programs(),
            Texts{"Select FABBRICA.DESCRI from FABBRICA where FABBRICA.CODICE = 123 for extract;"});
  EXPECT_EQ(mask.Fendrix1(0).valdecod(), "SENSUS  ");
  EXPECT_EQ(mask.Fendrix1(1).input(), "");
  EXPECT_EQ(mask.Fendrix1(7).input(), "1234");
  EXPECT_EQ(mask.focused(), &mask.Fendrix1(1));

  // The date range has no help line.
  mask.Fendrix1(12).set_focus();
  app.run_until_idle();
  EXPECT_EQ(bars.help_line, "");
}

// Choosing a period proposes its year and letters only into empty fields.
TEST_F(QueuedLayoutTest, AChosenPeriodFillsAnEmptyYearAndKeepsATypedOne) {
  api.select("Select PERIO.DESCRI,PERIO.ALFA,PERIO.ANNO from PERIO where PERIO.CODICE = 3 for extract;",
             {texts({"TERZO BIMESTRE", "B", "2026"})}, 3);
  for (int code : {13, 14, 15}) {
    for (const std::string typed_year : {"", "2025"}) {
      SCOPED_TRACE("code " + std::to_string(code) + " year '" + typed_year + "'");
      MaskSel& mask = open_job(code, true);
      if (!typed_year.empty()) mask.Fendrix1(1).set_input(typed_year);
      driver.type_into(mask.Fendrix1(0), "3");
      driver.press(vk::kTab);
      EXPECT_EQ(mask.Fendrix1(0).valdecod(), "TERZO BIMESTRE  ");
      EXPECT_EQ(mask.Fendrix1(1).input(), typed_year.empty() ? "2026" : typed_year);
      EXPECT_EQ(mask.Fendrix1(7).input(), "B");
      app.unload(mask);
      app.run_until_idle();
    }
  }
}

// The readings list and the reading terminals' file differ on screen only
// by their captions and opening notes.
TEST_F(QueuedLayoutTest, TheReadingsListAndTheTerminalsFileShareOneFace) {
  MaskSel& readings = open_job(9, true);
  MaskSel& terminals = open_job(31, true);
  EXPECT_NE(readings.caption(), terminals.caption());
  EXPECT_EQ(readings.bounds().width, terminals.bounds().width);
  EXPECT_EQ(readings.bounds().height, terminals.bounds().height);
  ASSERT_EQ(readings.controls().size(), terminals.controls().size());
  for (std::size_t i = 0; i < readings.controls().size(); ++i) {
    const brenvox::forms::Control& one = *readings.controls()[i];
    const brenvox::forms::Control& other = *terminals.controls()[i];
    SCOPED_TRACE(one.name() + " " + std::to_string(one.index()));
    EXPECT_EQ(one.visible(), other.visible());
    EXPECT_EQ(one.bounds().left, other.bounds().left);
    EXPECT_EQ(one.bounds().top, other.bounds().top);
    EXPECT_EQ(one.bounds().width, other.bounds().width);
    EXPECT_EQ(one.tab_stop(), other.tab_stop());
    EXPECT_EQ(one.tooltip(), other.tooltip());
    if (auto* label = dynamic_cast<const brenvox::forms::Label*>(&one)) {
      EXPECT_EQ(label->caption(), dynamic_cast<const brenvox::forms::Label&>(other).caption());
    }
  }
  EXPECT_EQ(tab_cycle(readings), tab_cycle(terminals));
  EXPECT_NE(readings.Fendrix1(6).input(), terminals.Fendrix1(6).input());
}

// The arrears and the charges name the first empty mandatory field by its
// help line and put the focus there.
TEST_F(QueuedLayoutTest, TheMandatoryFieldsStopTheRunByTheirHelpLines) {
  MaskSel& arrears = open_job(14, true);
  expect_message("E' obbligatorio riempire il campo Periodo in cui verr\xE0 inserita la mora generata");
  arrears.SubPrint();
  EXPECT_EQ(arrears.focused(), &arrears.Fendrix1(0));

  MaskSel& charges = open_job(15, true);
  for (const auto& [index, text] :
       std::vector<std::pair<int, const char*>>{{0, "3"}, {1, "2026"}, {2, "12"}, {3, "22"}})
    charges.Fendrix1(index).set_input(text);
  expect_message("E' obbligatorio riempire il campo Data finale cliente minima per cui verr\xE0 inserito il costo Rid");
  charges.SubPrint();
  EXPECT_EQ(charges.focused(), &charges.Fendrix1(10));
}

}  // namespace
}  // namespace tavrel::requests
