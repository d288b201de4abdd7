// Saving master records on the recording double: the "like" rewrite, the
// statements an insert, an update, a validity-only save and a save without
// key build from the fields' condition texts, the mandatory warning, and the
// flows: question, statement run at once, reload; Cancel; an engine refusal.
#include "app/records/save_record.h"

#include "app/records/open_form.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

TEST(LikeAsEquals, RewritesOnlyTheOperator) {
  const struct {
    const char* condition;
    const char* saved;
  } cases[] = {
      {"STDESCR like 'ROMA'", "STDESCR  =   'ROMA'"},
      {"STDESCR LIKE 'ROMA'", "STDESCR  =   'ROMA'"},
      // A value that holds the word keeps it.
      {"STDESCR LIKE 'UNLIKELY'", "STDESCR  =   'UNLIKELY'"},
      {"STDESCR = 'like'", "STDESCR = 'like'"},
      {"STDESCR = \"A LIKE B\"", "STDESCR = \"A LIKE B\""},
      {"STDESCR like 'it''s like'", "STDESCR  =   'it''s like'"},
      {"STDESCR like 'Dell'+\"'\"+'like'", "STDESCR  =   'Dell'+\"'\"+'like'"},
      // A column whose name holds the letters is no operator.
      {"LIKES = 3", "LIKES = 3"},
      // One of each spelling.
      {"A like 'x' and B LIKE 'y' and C like 'z'", "A  =   'x' and B  =   'y' and C like 'z'"},
  };
  for (const auto& c : cases) EXPECT_EQ(like_as_equals(c.condition), c.saved) << c.condition;
  EXPECT_EQ(saved_condition("ANA__STR.STDESCR LIKE 'VIA'"), "STDESCR  =   'VIA'");
}

class SaveRecordTest : public RecordsTest {
 protected:
  std::shared_ptr<DataForm> open(const std::string& definition, bool clear) {
    auto form = make_form(definition);
    OpenForm(*form, clear, "");
    app.run_until_idle();
    return form;
  }
  SaveContext context(std::int16_t mode, bool validity_only = false) {
    SaveContext c;
    c.record_mode = mode;
    c.key_fields = state.KeyFields;
    c.validity_fields = state.ValidityFields;
    c.validity_only = validity_only;
    c.user = "OPER1";
    c.today = "16122026";
    return c;
  }
  // The texts the engine was given, without the control's own reads.
  std::vector<std::string> statements() const { return engine_statements(api); }
};

TEST_F(SaveRecordTest, StatementsFromTheConditionTexts) {
  auto form = open(kStreetsForm, true);
  InputField& code = form->Fendrix1(0);
  InputField& name = form->Fendrix1(1);
  InputField& town = form->Fendrix1(2);
  InputField& cap = form->Fendrix1(3);
  code.set_valore(FormValue::real(12));
  name.set_input("VIA ROMA");

  // New: the blank fields are left out, User and DatAgg are written.
  EXPECT_EQ(build_save_statement(form->Fendrix1(), context(2)).text,
            "Insert ANA__STR (STCODIC ,STDESCR  ,User,DatAgg) Values ( 12,   'VIA ROMA','OPER1','16122026');");
  // Loaded: every field is assigned, a blank one as null, by the key.
  const SaveStatement update = build_save_statement(form->Fendrix1(), context(1));
  EXPECT_EQ(update.key_condition, "ANA__STR.STCODIC = 12");
  EXPECT_EQ(update.text,
            "Update ANA__STR Set STCODIC = 12,STDESCR  =   'VIA ROMA',STCODCO =null,ST__CAP =null,STFOGNA =null,"
            "User='OPER1',DatAgg='16122026' where ANA__STR.STCODIC = 12;");

  town.set_input("A001");
  cap.set_input("18038");
  EXPECT_EQ(build_save_statement(form->Fendrix1(), context(2)).text,
            "Insert ANA__STR (STCODIC ,STDESCR  ,STCODCO ,ST__CAP ,User,DatAgg) Values ( 12,   'VIA ROMA', 'A001', "
            "'18038','OPER1','16122026');");

  // A code of 0 is blank: no key, so a loaded record has nothing to save.
  code.set_valore(FormValue::real(0));
  EXPECT_EQ(build_save_statement(form->Fendrix1(), context(1)).text, "");
  EXPECT_EQ(build_save_statement(form->Fendrix1(), context(2)).text,
            "Insert ANA__STR (STDESCR  ,STCODCO ,ST__CAP ,User,DatAgg) Values (   'VIA ROMA', 'A001', '18038',"
            "'OPER1','16122026');");
}

TEST_F(SaveRecordTest, WhichFieldsTakePart) {
  auto form = open(kRulesForm, true);
  form->Fendrix1(rules::kCode).set_valore(FormValue::real(3));
  form->Fendrix1(rules::kFrom).set_input("01012008");
  form->Fendrix1(rules::kTo).set_input("31122029");
  form->Fendrix1(rules::kOperationDate).set_input("31012011");
  form->Fendrix1(rules::kId).set_valore(FormValue::real(417));

  // Validity only: the two validity fields, by the key.
  EXPECT_EQ(build_save_statement(form->Fendrix1(), context(1, true)).text,
            "Update MOV__MRS Set MRDATIN = '01012008',MRDATFI = '31122029',User='OPER1',DatAgg='16122026' "
            "where MOV__MRS.IMRSID = 417;");
  // The mandatory description is missing, titled without its "+"; the
  // unbound operation date and the other table's field take no part.
  const SaveStatement insert = build_save_statement(form->Fendrix1(), context(2));
  EXPECT_EQ(insert.text,
            "Insert MOV__MRS (MRCODMO ,MRDATIN ,MRDATFI ,IMRSID ,User,DatAgg) Values ( 3, '01012008', '31122029', "
            "417,'OPER1','16122026');");
  EXPECT_EQ(insert.missing_titles, " Descrizione =Nota");
}

// How a new street's code 12 is looked for before the insert.
constexpr const char* kCodeTaken = "select count(*) from ana__str where ANA__STR.STCODIC = 12;";

TEST_F(SaveRecordTest, SavesRunsAtOnceAndReloads) {
  auto form = open(kStreetsForm, true);
  form->Fendrix1(0).set_valore(FormValue::real(12));
  form->Fendrix1(1).set_input("VIA ROMA");
  const std::string insert =
      "Insert ANA__STR (STCODIC ,STDESCR  ,User,DatAgg) Values ( 12,   'VIA ROMA','op1','16122026');";
  const std::string reload =
      "Select All ANA__STR.STCODIC,ANA__STR.STDESCR,ANA__STR.STCODCO,ANA__STR.ST__CAP,ANA__STR.STFOGNA,User,DatAgg "
      "from ANA__STR where  ANA__STR.STCODIC = 12 And ANA__STR.STDESCR LIKE 'VIA ROMA' for extract;";
  api.select(reload, {{ScriptedItem::integer(12), ScriptedItem::text("VIA ROMA"), ScriptedItem::text(""),
                       ScriptedItem::text(""), ScriptedItem::text(""), ScriptedItem::text("op1"),
                       ScriptedItem::text("16/12/2026")}},
             7);
  // A new code is looked for first: the table holds it not.
  api.select(kCodeTaken, {{ScriptedItem::integer(0)}}, 1);
  expect_box("Aggiorno Strade ?");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  EXPECT_EQ(statements(), (std::vector<std::string>{kCodeTaken, insert, reload}));
  EXPECT_EQ(state.RecordMode, 1);
  EXPECT_EQ(form->User()->caption(), "op1");

  // A loaded record is updated and reloaded by its key alone.
  api.executed.clear();
  const std::string refresh =
      "Select All ANA__STR.STCODIC,ANA__STR.STDESCR,ANA__STR.STCODCO,ANA__STR.ST__CAP,ANA__STR.STFOGNA,User,DatAgg "
      "from ANA__STR where  ANA__STR.STCODIC = 12 for extract;";
  api.select(refresh, {{ScriptedItem::integer(12), ScriptedItem::text("VIA ROMA"), ScriptedItem::text(""),
                        ScriptedItem::text(""), ScriptedItem::text(""), ScriptedItem::text("op1"),
                        ScriptedItem::text("16/12/2026")}},
             7);
  expect_box("Aggiorno Strade ?");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  EXPECT_EQ(statements(),
            (std::vector<std::string>{"Update ANA__STR Set STCODIC = 12,STDESCR  =   'VIA ROMA',STCODCO =null,"
                                      "ST__CAP =null,STFOGNA =null,User='op1',DatAgg='16122026' "
                                      "where ANA__STR.STCODIC = 12;",
                                      refresh}));
}

TEST_F(SaveRecordTest, CancelAndNothingToSaveSendNothing) {
  auto form = open(kRulesForm, true);
  form->Fendrix1(rules::kCode).set_valore(FormValue::real(3));

  expect_box("Aggiorno Regole ?", brenvox::MsgAnswer::cancel);
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::declined);
  expect_box("Aggiorno Regole ?");
  expect_box("I campi Descrizione =Nota sono obbligatori. Continuo ?", brenvox::MsgAnswer::cancel);
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::declined);
  EXPECT_EQ(state.RecordMode, 2);
  EXPECT_EQ(form->Fendrix1(rules::kCode).valore(), FormValue::real(3));

  // A loaded record without key values.
  state.RecordMode = 1;
  expect_box("Aggiorno Regole ?");
  expect_box("Attenzione: per caricare un nuovo record premere il tasto Nuovo");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::nothing_to_save);
  EXPECT_TRUE(statements().empty());
}

TEST_F(SaveRecordTest, ARefusedStatementShowsTheEnginesErrorAndKeepsTheForm) {
  auto form = open(kStreetsForm, true);
  form->Fendrix1(0).set_valore(FormValue::real(12));
  form->Fendrix1(1).set_input("VIA ROMA");
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  api.select(kCodeTaken, {{ScriptedItem::integer(0)}}, 1);
  api.on("Insert ANA__STR (STCODIC ,STDESCR  ,User,DatAgg) Values ( 12,   'VIA ROMA','op1','16122026');", refused);
  expect_box("Aggiorno Strade ?");
  forms::ExpectedBox engine_error;
  engine_error.text = "-1\"API\"@client, line 1: Divide by zero";
  driver.boxes.expect(engine_error);
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::failed);
  EXPECT_EQ(statements().size(), 2u);  // the code looked for and the insert, no reload
  EXPECT_EQ(state.RecordMode, 2);
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA ROMA"));
}

}  // namespace
}  // namespace tavrel::records::testing
