// The faces of the queued meters list, due-date change, arrears, direct-debit
// charges, customer and readings lists, reading terminals' file and bulk
// billing on the recording double: what each shows, captions and marks
// mandatory, where Tab goes, the help panel and the mail banner, and how
// the re-typed and range-bound fields take what a person types.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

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

std::vector<std::string> fields(std::initializer_list<int> indexes) {
  std::vector<std::string> names;
  for (int index : indexes) names.push_back("Fendrix1(" + std::to_string(index) + ")");
  return names;
}

// The visible labels by index, with their captions.
std::map<int, std::string> visible_labels(const MaskSel& mask) {
  std::map<int, std::string> shown;
  for (int i = 0; i <= 24; ++i)
    if (mask.Codice(i).visible()) shown[i] = mask.Codice(i).caption();
  return shown;
}

std::vector<int> mandatory_fields(const MaskSel& mask) {
  std::vector<int> marked;
  for (int i = 0; i < kFieldCount; ++i)
    if (mask.Fendrix1(i).obbligatorio()) marked.push_back(i);
  return marked;
}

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

TEST_F(QueuedLayoutTest, EachJobShowsItsOwnFace) {
  struct Case {
    int code;
    std::string caption;
    std::vector<int> fields;
    std::map<int, std::string> labels;
    std::vector<std::string> tab_cycle;
    std::vector<int> mandatory;
    // The note the activation writes; every other field is empty.
    std::string note;
  };
  // The reading terminals' file shows the readings list's face.
  const Case readings{9,
                      "Richiesta al server del tabulato letture",
                      {2, 3, 4, 6, 7, 8, 9, 10, 11, 20},
                      {{2, "Codice Categoria"},
                       {3, "Stato utente"},
                       {5, "Nota alla richiesta"},
                       {6, "Tipo Note"},
                       {8, "Range Letture"},
                       {9, "Range Consumi"},
                       {10, "Codice strada"},
                       {18, "N\xB0 giro"}},
                      fields({20, 2, 3, 10, 11, 8, 9, 7, 4, 6}),
                      {},
                      "Tabulato letture:"};
  Case terminals = readings;
  terminals.code = 31;
  terminals.caption = "Richiesta al server del file per terminalini lettura";
  terminals.note = "File per terminalino lettura:";
  const std::vector<Case> cases{
      {20,
       "Richiesta al server del file tabulato misuratori",
       {0, 1, 2, 3, 4, 5, 6, 7, 12, 13},
       {{0, "Codice produttore"},
        {1, "Anno"},
        {2, "Codice Categoria"},
        {3, "Stato utente"},
        {4, "Calibro"},
        {5, "Nota alla richiesta"},
        {6, "Numero sfere"},
        {10, "Codice strada"},
        {11, "Intervallo Date"}},
       fields({0, 1, 2, 3, 6, 12, 13, 7, 5, 4}),
       {},
       ""},
      {13,
       "Modifica scadenze su fattura",
       {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12},
       {{0, "Periodo"},
        {1, "Anno"},
        {2, "Codice Categoria"},
        {3, "Stato Cliente"},
        {4, "Pagamento richiesto a mezzo"},
        {5, "Nota alla richiesta"},
        {6, "Parte alfabetica numero documento"},
        {9, "Intervallo scadenze"},
        {10, "Codice strada"},
        {11, "Nuova Scadenza"}},
       fields({0, 1, 2, 3, 10, 11, 12, 7, 5, 4, 6}),
       {},
       ""},
      {14,
       "Elaborazione e generazione more",
       {0, 1, 6, 8, 10, 12, 19},
       {{0, "Periodo di inserimento mora"},
        {1, "Anno"},
        {5, "Nota alla richiesta"},
        {8, "Data iniziale"},
        {9, "Limite cliente"},
        {11, "Data calcolo"},
        {17, "Comune "}},
       fields({0, 1, 19, 8, 10, 12, 6}),
       {0, 1, 8, 10, 12},
       ""},
      {15,
       "Elaborazione e generazione addebito costo RID",
       {0, 1, 2, 3, 6, 10},
       {{0, "Periodo di inserimento costo RID"},
        {1, "Anno"},
        {2, "Voce Costo Rid"},
        {5, "Nota alla richiesta"},
        {9, "Limite cliente"},
        {10, "Iva Costo Rid"}},
       fields({0, 1, 2, 3, 6, 10}),
       {0, 1, 2, 3, 10},
       ""},
      {2,
       "Richiesta al server del tabulato anagrafica utenti",
       {2, 3, 4, 6, 7},
       {{2, "Codice Categoria"}, {3, "Stato utente"}, {5, "Nota alla richiesta"}, {6, "Tipo Note"},
        {10, "Codice strada"}},
       fields({6, 2, 3, 7, 4}),
       {},
       "Tabulato anagrafica utenti:"},
      readings,
      terminals,
      {11,
       "Elaborazione fatturazione massiva ",
       {0, 1, 2, 3, 4, 5, 6, 7, 8},
       {{0, "Codice Periodo"},
        {1, "Anno"},
        {2, "Codice Categoria"},
        {3, "Stato Cliente"},
        {4, "Pagamento richiesto a mezzo"},
        {5, "Nota alla richiesta"},
        {6, "Parte alfabetica numero documento"},
        {8, "Ricalcolo dal"},
        {10, "Codice strada"}},
       {},
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    MaskSel& mask = open_job(c.code, true);
    EXPECT_EQ(mask.caption(), c.caption);
    EXPECT_EQ(visible_fields(mask), c.fields);
    EXPECT_EQ(visible_labels(mask), c.labels);
    EXPECT_EQ(tab_cycle(mask), c.tab_cycle);
    EXPECT_EQ(mandatory_fields(mask), c.mandatory);
    EXPECT_FALSE(mask.List1().visible() || mask.Check1().visible());
    // What the load wrote (the notes, code 14's calculation date) is gone.
    for (int i = 0; i < kFieldCount; ++i)
      EXPECT_EQ(mask.Fendrix1(i).input(), i == 6 ? c.note : "") << "field " << i;
    app.unload(mask);
    app.run_until_idle();
  }
}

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

TEST_F(QueuedLayoutTest, TheHelpPanelsKeepTheirTextsToTheBlank) {
  const std::string blanks7(7, ' ');
  const std::string blanks16(16, ' ');
  const std::string arrears =
      "Lancia l'elaborazione massiva degli interessi di mora. Gli interessi calcolati vengono inseriti tra le voci "
      "aggiunte in fattura del periodo indicato. Ovviamente il periodo indicato non deve essere gi\xE0 stato oggetto "
      "di elaborazione. " +
      blanks7 + "Data iniziale= Data entro la quale rientrano le date inizio utenza." + blanks16 +
      "Limite cliente=Data di fine utenza in cui rientrano le schede chiuse nel periodo indicato e per le quali "
      "quindi risula inutile generare la mora.";
  const std::string charges =
      "Lancia l'elaborazione massiva degli addebiti costo RID. La voce di addebito viene inserita tra le voci "
      "aggiunte in fattura del periodo indicato. Ovviamente il periodo indicato non deve essere gi\xE0 stato oggetto "
      "di elaborazione.";
  const std::string billing =
      "Lancia l'elaborazione massiva della fatturazione del periodo indicato con gli eventuali criteri impostati. "
      "Il campo <<Ricalcolo dal>> deve essere impostato SOLO SE E' NECESSARIO effettuare il ricalcolo a conguaglio "
      "di periodi precedenti per effetto, ad esempio, di VARIAZIONI TARIFFARIE o DI CALCOLO. In caso di dubbi, "
      "prima dell'utilizzo, contattare il servizio assistenza di Selvant. Nella generalit\xE0 dei casi \xE8 sufficiente "
      "indicare il codice periodo e l'anno.";
  for (const auto& [code, text] : std::map<int, std::string>{{14, arrears}, {15, charges}, {11, billing}}) {
    SCOPED_TRACE("code " + std::to_string(code));
    MaskSel& mask = open_job(code, true);
    const auto& panel = dynamic_cast<const brenvox::forms::Label&>(mask.control(kLabel1));
    EXPECT_TRUE(panel.visible());
    EXPECT_EQ(panel.caption(), text);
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
