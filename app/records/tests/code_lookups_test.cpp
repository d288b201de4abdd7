// Code lookups on the recording double: the lookup selects DecodeField
// sends (cache mode, validity restriction), its descriptions and copies,
// NextCode's statements and results, the code-table form a pick opens and
// the hand-back of the picked code when a record is loaded.
#include "app/records/code_lookups.h"

#include "app/records/load_record.h"
#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

constexpr const char* kCodeTownLookup =
    "Select ANA__COM.CODESCR,ana__com.co__cap from ANA__COM where ANA__COM.COCODIC = '058091' for extract;";

// A customer-like form: a category with validity columns, a reference date
// (field 2, the form's operation-date field) and a VAT code described by
// two columns; a detail editor with the same category lookup.
constexpr const char* kLookupCustomersForm = R"(form Utenti mdi_child
tag "1,1,|#0|#0,#0,#2"
control input_field Fendrix1 0
  nome "ANA__UTE.UTCATEG"
  picture "#N = '#T'"
  codice "MOV__CAT.CACODIC,MOV__CAT.CADATIN,MOV__CAT.CADATFI"
  decodifica "MOV__CAT.CADESCR"
control input_field Fendrix1 1
  nome "ANA__UTE.UTCODIV"
  picture "#N = #I"
  tipo 2
  codice "TABIVA.CODICE"
  decodifica "TABIVA.DESCRI,TABIVA.ALIQUO"
  default "-"
control input_field Fendrix1 2
  nome "DATARIF"
  tipo 1
  lunghezza 8
control input_field Fendrix2 0
  nome "MOV__LET.LTCATEG"
  picture "#N = '#T'"
  codice "MOV__CAT.CACODIC,MOV__CAT.CADATIN,MOV__CAT.CADATFI"
  decodifica "MOV__CAT.CADESCR"
control grid Grid1 0
  tag "mov__let.ltposiz=#0 "
)";

class LookupTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    streets = open_form(kStreetsForm);
    forget_programs();
  }
  std::shared_ptr<DataForm> streets;
};

TEST_F(LookupTest, DescribesTheCodeAndCopiesIntoAnEmptyField) {
  api.select(kCodeTownLookup, {texts({"ROMA", "00199"})}, 2);
  InputField& town = streets->Fendrix1(2);
  control.Tipo = 1;
  town.set_valore(FormValue::text("058091"));
  DecodeField(town, *streets);
  EXPECT_EQ(programs(), Texts{kCodeTownLookup});
  EXPECT_EQ(control.Tipo, 1);  // restored after the lookup
  EXPECT_EQ(town.valdecod(), "ROMA  ");
  EXPECT_EQ(streets->Fendrix1(3).valore(), FormValue::text("00199"));
  EXPECT_EQ(streets->focused(), &streets->Fendrix1(3));
  // The queued Enter takes the focus on from the filled field.
  app.run_until_idle();
  EXPECT_EQ(streets->focused(), &streets->Fendrix1(4));

  // A filled target keeps its value and the copied column is never described;
  // the same text comes from the lookup cache.
  forget_programs();
  streets->Fendrix1(3).set_valore(FormValue::text("00100"));
  streets->Fendrix1(1).set_focus();
  app.run_until_idle();
  DecodeField(town, *streets);
  EXPECT_EQ(programs(), Texts{});
  EXPECT_EQ(town.valdecod(), "ROMA  ");
  EXPECT_EQ(streets->Fendrix1(3).valore(), FormValue::text("00100"));
  EXPECT_EQ(streets->focused(), &streets->Fendrix1(1));
}

TEST_F(LookupTest, NothingIsLookedUpWithoutACode) {
  InputField& town = streets->Fendrix1(2);
  for (const FormValue& value : {FormValue(), FormValue::text(""), FormValue::real(0), FormValue::null()}) {
    town.set_valdecod("old");
    town.set_valore(value);
    DecodeField(town, *streets);
    EXPECT_EQ(town.valdecod(), "");
  }
  InputField& name = streets->Fendrix1(1);  // no Codice
  name.set_valore(FormValue::text("VIA ROMA"));
  name.set_valdecod("old");
  DecodeField(name, *streets);
  EXPECT_EQ(name.valdecod(), "");
  EXPECT_EQ(programs(), Texts{});
}

TEST_F(LookupTest, AnUnknownCodeDescribesBlanks) {
  api.select(kCodeTownLookup, {}, 2);
  InputField& town = streets->Fendrix1(2);
  town.set_valore(FormValue::text("058091"));
  DecodeField(town, *streets);
  EXPECT_EQ(town.valdecod(), "  ");
  EXPECT_TRUE(brenvox::controls::is_blank_value(streets->Fendrix1(3).valore()));
}

TEST_F(LookupTest, ValidityColumnsRestrictMasterLookupsToTheReferenceDate) {
  auto form = open_form(kLookupCustomersForm);
  forget_programs();
  InputField& category = form->Fendrix1(0);
  category.set_valore(FormValue::text("D1"));
  DecodeField(category, *form);
  // The empty reference date becomes today's.
  InputField& date = form->Fendrix1(2);
  EXPECT_EQ(date.valore(), *FormValue::date({2026, 12, 16}));
  const std::string at = date.input();
  EXPECT_EQ(programs(), Texts{"Select MOV__CAT.CADESCR from MOV__CAT where MOV__CAT.CACODIC = 'D1' and MOV__CAT.CADATIN<='" +
                              at + "' and (MOV__CAT.CADATFI>='" + at + "' or MOV__CAT.CADATFI is null) for extract;"});

  // A detail editor's lookup has no validity restriction.
  forget_programs();
  InputField& editor = form->Fendrix2(0);
  editor.set_valore(FormValue::text("D2"));
  DecodeField(editor, *form);
  EXPECT_EQ(programs(), Texts{"Select MOV__CAT.CADESCR from MOV__CAT where MOV__CAT.CACODIC = 'D2' for extract;"});
}

TEST_F(LookupTest, DescriptionColumnsAndCopyPairs) {
  struct Case {
    const char* decodifica;
    const char* pairs;
    std::string description;
    FormValue field0;  // the copy target afterwards
  };
  const FormValue none;
  const Case cases[] = {
      {"TABIVA.DESCRI,TABIVA.ALIQUO", "", "ESENTE  0  ", none},
      {"TABIVA.DESCRI,TABIVA.ALIQUO", "-", "ESENTE  0  ", none},
      // Integers arrive as Double.
      {"TABIVA.DESCRI,TABIVA.ALIQUO", "-0,2|", "ESENTE  ", FormValue::real(0)},
      {"TABIVA.DESCRI", "31,2|32,3|35,4|", "ESENTE  ", none},
      // A pair whose column has been passed keeps every later pair out.
      {"TABIVA.DESCRI,TABIVA.ALIQUO", "0,2|0,1|", "ESENTE  ", FormValue::real(0)},
      // A column named by a pair is never described, even when the target
      // was already filled.
      {"TABIVA.DESCRI,TABIVA.ALIQUO", "0,1|0,2|", "", FormValue::text("ESENTE")},
  };
  auto form = open_form(kLookupCustomersForm);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.decodifica) + " " + c.pairs);
    InputField& vat = form->Fendrix1(1);
    vat.set_decodifica(c.decodifica);
    vat.set_default_text(c.pairs);
    const std::string text = std::string("Select ") + c.decodifica + " from TABIVA where TABIVA.CODICE = 10 for extract;";
    api.select(text, {{ScriptedItem::text("ESENTE"), ScriptedItem::integer(0)}}, 2);
    control.CleanCache();
    form->Fendrix1(0).set_valore(FormValue());
    vat.set_valore(FormValue::real(10));
    DecodeField(vat, *form);
    EXPECT_EQ(vat.valdecod(), c.description);
    EXPECT_EQ(form->Fendrix1(0).valore(), c.field0);
  }
}

// A field named like the code column it looks up (an unbound field of a
// mask): each occurrence of the name in its condition is replaced once.
TEST_F(LookupTest, AFieldNamedLikeItsCodeColumnLooksUpOnce) {
  auto form = open_form(kLookupCustomersForm);
  InputField& vat = form->Fendrix1(1);
  struct Case { const char* nome; const char* ricerca; const char* condition; };
  const Case cases[] = {
      {"CODICE", "CODICE = 10", "TABIVA.CODICE = 10"},
      {"CODICE", "CODICE >= 10 and CODICE <= 12", "TABIVA.CODICE >= 10 and TABIVA.CODICE <= 12"},
      {"TABIVA.CODICE", "TABIVA.CODICE = 10", "TABIVA.CODICE = 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ricerca);
    const std::string text =
        std::string("Select TABIVA.DESCRI,TABIVA.ALIQUO from TABIVA where ") + c.condition + " for extract;";
    api.select(text, {{ScriptedItem::text("ESENTE"), ScriptedItem::integer(0)}}, 2);
    control.CleanCache();
    forget_programs();
    vat.set_nome(c.nome);
    vat.set_valore(FormValue::real(10));
    vat.set_ricerca(c.ricerca);
    DecodeField(vat, *form);
    EXPECT_EQ(programs(), Texts{text});
    EXPECT_EQ(vat.valdecod(), "ESENTE  0  ");
  }
}

TEST_F(LookupTest, NextCode) {
  struct Case {
    const char* column;
    std::vector<std::pair<std::string, std::vector<std::vector<ScriptedItem>>>> answers;  // rows of one column
    FormValue expected;
  };
  const Case cases[] = {
      {"ANA__STR.STCODIC", {{" select max(ANA__STR.STCODIC) from ANA__STR;", {{ScriptedItem::integer(41)}}}},
       FormValue::real(42)},
      {"ANA__STR.STCODIC", {{" select max(ANA__STR.STCODIC) from ANA__STR;", {{ScriptedItem::null_item()}}}},
       FormValue::real(1)},
      // A text column: the largest number, as wide as the column.
      {"ANA__COM.COCODIC",
       {{" select max(ANA__COM.COCODIC) from ANA__COM;", {{ScriptedItem::text("Z133  ")}}},
        {" select distinct ANA__COM.COCODIC from ANA__COM where ANA__COM.COCODIC < ':';",
         {{ScriptedItem::text("017151")}, {ScriptedItem::text("017085")}, {ScriptedItem::text("1A    ")}}}},
       FormValue::text("017152")},
      {"GIRI.SIGLA",
       {{" select max(GIRI.SIGLA) from GIRI;", {{ScriptedItem::text("99 ")}}},
        {" select distinct GIRI.SIGLA from GIRI where GIRI.SIGLA < ':';",
         {{ScriptedItem::text("99 ")}, {ScriptedItem::text("100")}, {ScriptedItem::text(" 7 ")}}}},
       FormValue::text("101")},
      // No code is a number: the first one.
      {"GIRI.SIGLA",
       {{" select max(GIRI.SIGLA) from GIRI;", {{ScriptedItem::text("AB ")}}},
        {" select distinct GIRI.SIGLA from GIRI where GIRI.SIGLA < ':';", {{ScriptedItem::text("0A ")}}}},
       FormValue::text("001")},
      // The engine's default delivers numbers as text, grouping dot included.
      {"CODVO.CODICE", {{" select max(CODVO.CODICE) from CODVO;", {{ScriptedItem::text("1.234")}}}},
       FormValue::real(1235)},
  };
  for (const Case& c : cases) {
    Texts expected;
    for (const auto& [text, rows] : c.answers) {
      api.select(text, rows, 1);
      expected.push_back(text);
    }
    forget_programs();
    EXPECT_EQ(NextCode(state, c.column), c.expected) << c.column;
    EXPECT_EQ(programs(), expected);
  }
  // No row at all: 0.
  api.select(" select max(GIRI.CODICE) from GIRI;", {}, 1);
  EXPECT_EQ(NextCode(state, "GIRI.CODICE"), FormValue::real(0));
}

TEST_F(LookupTest, CodeTableFormServesAPickThatComesBackOnLoad) {
  int made = 0;
  state.data_form_makers["Strade"] = [&](forms::Application& a, ModuleState& s) {
    ++made;
    return a.create<DataForm>(*definitions.front(), s);
  };
  auto customers = make_form(kLookupCustomersForm);
  InputField& requester = customers->Fendrix1(1);
  requester.set_codice("ana__str.stcodic,x,y");  // the letter case of a name means nothing

  std::string table = "ana__str";
  state.LookupRequester = &requester;
  OpenCodeTableForm(app, state, table);
  app.run_until_idle();
  EXPECT_EQ(table, "ANA__STR");
  EXPECT_EQ(made, 1);
  EXPECT_NE(state.LookupMode, 0);
  ASSERT_NE(state.ActiveDataForm, nullptr);
  DataForm& picked = *state.ActiveDataForm;
  EXPECT_EQ(picked.name(), "Strade");
  EXPECT_EQ(picked.record_mode(), record_mode::kNew);

  // A batch load hands nothing back but ends the pick all the same.
  state.ResultRows.at(1, 1) = FormValue::long_integer(7);
  LoadRecord(picked, 1, true, false);
  EXPECT_EQ(state.LookupMode, 0);
  EXPECT_TRUE(brenvox::controls::is_blank_value(requester.valore()));

  OpenCodeTableForm(app, state, table);
  app.run_until_idle();
  LoadRecord(*state.ActiveDataForm, 1, false, false);
  EXPECT_EQ(requester.valore(), FormValue::real(7));
  EXPECT_EQ(state.LookupMode, 0);
  EXPECT_EQ(made, 2);  // each pick makes a further instance

  std::string unknown = "MOV__MRS";
  OpenCodeTableForm(app, state, unknown);
  EXPECT_NE(state.LookupMode, 0);
  EXPECT_EQ(made, 2);
}

}  // namespace
}  // namespace tavrel::records::testing
