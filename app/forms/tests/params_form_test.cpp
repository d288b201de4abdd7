// The general parameters and instalment plans forms on the recording
// double: the texts they send. The parameters form opens on the company's
// row and saves it by the company code, with Salva alone on the toolbar and
// the date checks and area code locked for operators with code 2 or more;
// a typed double quote stays inside its literal. The plans form inserts a
// new plan, updates a loaded one and decodes its three lookups.
#include <gtest/gtest.h>

#include "controls/inputfield/field_label.h"
#include "app/forms/tests/master_forms_fixture.h"
#include "app/records/save_record.h"
#include "app/records/search_records.h"

namespace tavrel::master_data::params_form_test {
namespace {

using namespace toolbar_item;
using brenvox::MsgAnswer;
using brenvox::forms::vk::kTab;
using records::testing::FormValue;
using records::testing::ScriptedItem;

// The company row's selection, keyed by the hidden company code.
constexpr const char* kCompanySelection =
    "Select All ana__azi.aziin,ana__azi.azirs,ana__azi.azicp,ana__azi.azict,ana__azi.azipv,ana__azi.azitf,"
    "ana__azi.azipi,ana__azi.azir2,ana__azi.azifx,ana__azi.azime,ana__azi.azper,ana__azi.azicd,ana__azi.azicf,"
    "ana__azi.azicciia,ana__azi.azitribu,ana__azi.azpec,ana__azi.azic1,ana__azi.azic2,ana__azi.azic3,"
    "ana__azi.azic4,ana__azi.azall,ana__azi.azdep,ana__azi.azira,ana__azi.azban,ana__azi.azic0,ana__azi.azfom,"
    "ana__azi.azdpz,ana__azi.azcapsoc,ana__azi.azcaufat,ana__azi.azcaunot,ana__azi.azcauper,ana__azi.pwvalgg,"
    "ana__azi.pwminalf,ana__azi.pwminnum,ana__azi.cod01,ana__azi.cod02,ana__azi.Alfa04,ana__azi.Alfa03,"
    "ana__azi.Alfa02,ana__azi.Alfa01,ana__azi.ggdop,ana__azi.ggdod,ana__azi.ggdrp,ana__azi.ggdrd,ana__azi.cod03,"
    "ana__azi.Cod04,ana__azi.Cod05,ana__azi.FLAGA01,ana__azi.Cod06,User,DatAgg from ana__azi where  ana__azi.azicd = 7 "
    "for extract;";

// The plans' selection up to its conditions.
constexpr const char* kPlansSelection =
    "Select All RATE.CODICE,RATE.DESCRI,RATE.PERAC,RATE.CODPER,RATE.PERR1,RATE.NUMR1,RATE.PERR2,RATE.NUMR2,"
    "RATE.PERR3,RATE.NUMR3,RATE.CODIVA,RATE.CODINT,User,DatAgg from RATE where ";

class ParamsFormTest : public testing::MasterFormsTest {
 protected:
  void SetUp() override {
    MasterFormsTest::SetUp();
    state.CompanyRecord.AziCd = 7;
    // The company row: a few values, the rest empty.
    std::vector<ScriptedItem> company(51, ScriptedItem::null_item());
    company[0] = ScriptedItem::text("VIA DEL MULINO 12");
    company[1] = ScriptedItem::text("ACQUEDOTTO VALLE SERENA");
    company[10] = ScriptedItem::integer(6);
    company[11] = ScriptedItem::integer(7);
    company[24] = ScriptedItem::integer(4);
    company[40] = ScriptedItem::integer(60);
    company[46] = ScriptedItem::integer(1);
    api.select(kCompanySelection, {company}, 51);
  }
  // Opens the form as the main menu does: the parameters uncleared, the
  // others cleared.
  std::shared_ptr<records::DataForm> open(const std::string& name) {
    return MasterFormsTest::open(name, name != "Parametri");
  }
  void expect_only_salva() const {
    EXPECT_TRUE(enabled(kSalva));
    EXPECT_FALSE(enabled(kNew) || enabled(kCut) || enabled(kRicerca) || enabled(kDuplica) || enabled(kScelta));
  }
  // Salva answered OK; the statement the save ran. The double finds no row
  // for the search that reloads a new record.
  std::string saved(records::DataForm& form, bool inserted = false) {
    expect_box("Aggiorno " + form.name() + " ?", MsgAnswer::ok);
    if (inserted) expect_box("Nessun elemento trovato per la selezione richiesta");
    forget_programs();
    records::SaveRecord(form, false, false);
    // A new code is looked up in its table before the insert.
    auto texts = programs();
    std::erase_if(texts, [](const std::string& text) { return text.starts_with("select count(*) from "); });
    return texts.empty() ? "(nothing)" : texts.front();
  }
  // Types each text into its field and leaves the field with Tab.
  void fill(records::DataForm& form, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) {
      driver.type_into(form.Fendrix1(field), text);
      driver.press(kTab);
    }
  }
};

TEST_F(ParamsFormTest, ParametersOpenOnTheCompanyRowWithSalvaAlone) {
  bars.set_button_enabled(kScelta, true);
  auto form = open("Parametri");
  ASSERT_FALSE(programs().empty());
  EXPECT_EQ(programs().front(), kCompanySelection);
  EXPECT_EQ(form->Fendrix1(11).valore(), FormValue::real(7));
  EXPECT_EQ(form->Fendrix1(1).input(), "ACQUEDOTTO VALLE SERENA");
  EXPECT_EQ(form->Fendrix1(10).input(), "6");
  EXPECT_EQ(form->record_mode(), records::record_mode::kLoaded);
  EXPECT_FALSE(form->Fendrix1(11).visible());
  expect_only_salva();

  // Another form takes the toolbar; coming back gives Salva alone again.
  auto streets = open("Strade");
  EXPECT_TRUE(enabled(kNew) && enabled(kRicerca));
  app.choose_window(*form);
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, form.get());
  expect_only_salva();
  app.unload(*streets);
  app.unload(*form);
  app.run_until_idle();
  EXPECT_TRUE(enabled(kScelta));
  EXPECT_FALSE(enabled(kSalva));

  // Cut and Print do nothing.
  auto again = open("Parametri");
  forget_programs();
  again->SubCut();
  again->SubPrint();
  EXPECT_TRUE(api.sent.empty());
}

TEST_F(ParamsFormTest, ParametersAreSavedByTheCompanyCode) {
  auto form = open("Parametri");
  fill(*form, {{10, "4"}, {3, "PROVAGLIO D'ISEO"}, {1, "ACQUA \"BLU\" S.P.A."}, {9, "info@acqua.it"},
               {0, "VIA \"LIKE\" 1"}});
  const std::string update = saved(*form);
  EXPECT_TRUE(update.starts_with("Update ana__azi Set ")) << update;
  EXPECT_TRUE(update.ends_with(",User='op1',DatAgg='16122026' where ana__azi.azicd = 7;")) << update;
  // Each field's assignment; a like condition saved as "=", a blank field
  // as null, a quote doubled inside a literal of its own kind.
  const char* assignments[] = {
      "Set aziin  =   \"VIA \"\"LIKE\"\" 1\",",
      ",azirs = \"ACQUA \"\"BLU\"\" S.P.A.\",",
      ",azict  =   \"PROVAGLIO D'ISEO\",",
      ",azime  =   'info@acqua.it',",
      ",azper  =   4,",
      ",azicd = 7,",
      ",azic0 = 4,",
      ",azicp  =null,",
      ",azic1 =null,",
      ",azdpz =null,",
      ",ggdop = 60,",
      ",Cod05 = 1,",
      ",Cod06 =null,User=",
  };
  for (const char* piece : assignments) EXPECT_NE(update.find(piece), std::string::npos) << piece << "\n" << update;
}

TEST_F(ParamsFormTest, OperatorsFromCodeTwoCannotChangeTheDateChecksTheAreaCodeAndThePasswordRules) {
  struct Case {
    std::int16_t operator_code;
    int field;
    bool locked;
  };
  const Case cases[] = {
      {2, 40, true},  {2, 41, true},  {2, 42, true},  {2, 43, true},  {2, 44, true},  {2, 46, true},
      {3, 46, true},  {2, 31, true},  {2, 32, true},  {3, 33, true},  {2, 10, false}, {1, 40, false},
      {1, 46, false}, {0, 44, false}, {1, 31, false}, {0, 33, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("operator " + std::to_string(c.operator_code) + " field " + std::to_string(c.field));
    state.OperatorCode = c.operator_code;
    auto form = open("Parametri");
    // A key in a locked field only moves on; an open one takes the digit.
    driver.type_into(form->Fendrix1(c.field), "2");
    driver.press(kTab);
    EXPECT_EQ(brenvox::controls::to_number(form->Fendrix1(c.field).valore()) == 2, !c.locked)
        << form->Fendrix1(c.field).text();
    // The save reloads the row; a locked field stays locked.
    expect_box("Aggiorno Parametri ?", MsgAnswer::ok);
    records::SaveRecord(*form, false, false);
    EXPECT_EQ(form->Fendrix1(c.field).perc_stat() >= 100, c.locked);
    app.unload(*form);
    app.run_until_idle();
  }
}

// The server refuses the password rules' columns to an operator from code
// 2, so that operator's save writes none of the locked fields; an operator
// with code 0 or 1 writes them all.
TEST_F(ParamsFormTest, TheSaveLeavesOutTheFieldsLockedForTheOperator) {
  const char* locked[] = {"pwvalgg", "pwminalf", "pwminnum", "ggdop", "ggdod", "ggdrp", "ggdrd", "cod03", "Cod05"};
  for (const std::int16_t code : {0, 1, 2, 3}) {
    SCOPED_TRACE("operator " + std::to_string(code));
    state.OperatorCode = code;
    auto form = open("Parametri");
    fill(*form, {{10, "4"}});
    const std::string update = saved(*form);
    EXPECT_TRUE(update.starts_with("Update ana__azi Set ")) << update;
    EXPECT_NE(update.find(",azper  =   4,"), std::string::npos) << update;
    for (const char* column : locked)
      EXPECT_EQ(update.find(std::string(",") + column + " ") != std::string::npos, code <= 1) << column << "\n" << update;
    app.unload(*form);
    app.run_until_idle();
  }
}

TEST_F(ParamsFormTest, CodedParametersTakeOnlyTheirValues) {
  struct Case {
    int field;
    const char* typed;
    bool accepted;
  };
  const Case cases[] = {
      {32, "9", false}, {32, "8", true}, {44, "3", false}, {44, "2", true},
      {25, "X", false}, {25, "N", true}, {47, "X", false}, {47, "S", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " " + c.typed);
    auto form = open("Parametri");
    driver.type_into(form->Fendrix1(c.field), c.typed);
    if (!c.accepted) expect_box("Valore non accettabile: " + brenvox::fendrix::field_label(form->Fendrix1(c.field)));
    driver.press(kTab);
    EXPECT_EQ(driver.boxes.pending(), 0u);
    EXPECT_EQ(form->focused() == &form->Fendrix1(c.field), !c.accepted);
    app.unload(*form);
    app.run_until_idle();
  }
}

TEST_F(ParamsFormTest, APlanIsInsertedThenUpdated) {
  auto form = open("Rate");
  // The mandatory fields have no title, so the save warns of none.
  fill(*form, {{0, "3"}, {1, "dodici rate"}, {5, "12"}, {4, "1,5"}, {3, "80"}});
  // The code is looked up first; the reload of what was typed finds nothing here.
  api.select("select count(*) from rate where RATE.CODICE = 3;", {{ScriptedItem::integer(0)}}, 1);
  api.select(std::string(kPlansSelection) +
                 " RATE.CODICE = 3 And RATE.DESCRI like 'DODICI RATE' And RATE.CODPER = 80 And RATE.PERR1 = 1.50 "
                 "And RATE.NUMR1 = 12 for extract;",
             {}, 14);
  EXPECT_EQ(saved(*form, true),
            "Insert RATE (CODICE ,DESCRI  ,CODPER ,PERR1 ,NUMR1 ,User,DatAgg) Values ( 3,   'DODICI RATE', 80, 1.50, 12,"
            "'op1','16122026');");

  // A plan found by its code, changed and saved: every field assigned, the
  // empty ones as null, keyed by the code.
  api.select(std::string(kPlansSelection) + " RATE.CODICE = 2 for extract;",
             {{ScriptedItem::integer(2), ScriptedItem::text("ACCONTO E SEI RATE"), ScriptedItem::text("30"),
               ScriptedItem::integer(80), ScriptedItem::text("2.5"), ScriptedItem::integer(6), ScriptedItem::null_item(),
               ScriptedItem::null_item(), ScriptedItem::null_item(), ScriptedItem::null_item(),
               ScriptedItem::integer(4), ScriptedItem::integer(41), ScriptedItem::text("demo"),
               ScriptedItem::text("01012025")}},
             14);
  records::ClearForm(*form);
  fill(*form, {{0, "2"}});
  records::SearchRecords(*form, true, true);
  EXPECT_EQ(form->Fendrix1(1).input(), "ACCONTO E SEI RATE");
  fill(*form, {{7, "9"}, {6, "1"}});
  EXPECT_EQ(saved(*form),
            "Update RATE Set CODICE = 2,DESCRI  =   'ACCONTO E SEI RATE',PERAC = 30,CODPER = 80,PERR1 = 2.5,NUMR1 = 6,"
            "PERR2 = 1.00,NUMR2 = 9,PERR3 =null,NUMR3 =null,CODIVA = 4,CODINT = 41,User='op1',DatAgg='16122026' where "
            "RATE.CODICE = 2;");
}

TEST_F(ParamsFormTest, APlansLookupsShowTheirDescriptions) {
  struct Case {
    int field;
    const char* code;
    const char* select;
    std::vector<ScriptedItem> found;
    const char* description;
  };
  const Case cases[] = {
      {3, "80", "Select PERIO.DESCRI from PERIO where PERIO.CODICE = 80 for extract;",
       {ScriptedItem::text("RATE PIANO DI RIENTRO")}, "RATE PIANO DI RIENTRO  "},
      // The VAT code shows its name and rate, two blanks apart.
      {10, "2", "Select TABIVA.DESCRI,TABIVA.ALIQUO from TABIVA where TABIVA.CODICE = 2 for extract;",
       {ScriptedItem::text("IVA 22%"), ScriptedItem::integer(22)}, "IVA 22%  22  "},
      {11, "41", "Select CODVO.DESCRI from CODVO where CODVO.CODICE = 41 for extract;",
       {ScriptedItem::text("INTERESSI DI RATEIZZAZIONE")}, "INTERESSI DI RATEIZZAZIONE  "},
  };
  auto form = open("Rate");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.select);
    api.select(c.select, {c.found}, int(c.found.size()));
    forget_programs();
    fill(*form, {{c.field, c.code}});
    ASSERT_FALSE(programs().empty());
    EXPECT_EQ(programs().front(), c.select);
    EXPECT_EQ(form->Fendrix1(c.field).valdecod(), c.description);
  }
}

TEST_F(ParamsFormTest, APlansCodeIsNotProposedAndCutDeletesNothing) {
  auto form = open("Rate");
  forget_programs();
  driver.double_click(form->Fendrix1(0));
  form->SubCut();
  EXPECT_TRUE(api.sent.empty());
  EXPECT_EQ(form->Fendrix1(0).input(), "");
}

}  // namespace
}  // namespace tavrel::master_data::params_form_test
