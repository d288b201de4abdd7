// Duplicating a versioned record on the recording double: the current
// version closed at the operation date, the copy valid from the next day
// with a new key, both after their question; Cancel on the first question
// stops before any copy; without an operation date nothing happens. A
// form's own steps run at the engine's moments: after a clear, a load, a
// loaded record's save, and around Duplica's new version.
#include "app/records/duplicate_record.h"

#include <algorithm>

#include "app/records/load_record.h"
#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

class DuplicateRecordTest : public RecordsTest {
 protected:
  // Opens the form with a rule valid from 01/01/2008, still open, as loaded.
  void load_rule(DataForm& form) {
    OpenForm(form, true, "");
    app.run_until_idle();
    form.Fendrix1(rules::kCode).set_valore(FormValue::real(3));
    form.Fendrix1(rules::kName).set_input("MORA");
    form.Fendrix1(rules::kFrom).set_input("01012008");
    form.Fendrix1(rules::kTo).set_input("31122029");
    form.Fendrix1(rules::kId).set_valore(FormValue::real(417));
    form.Fendrix1(rules::kNote).set_input("X");
    form.set_record_mode(1);
    state.RecordMode = 1;
  }

  // A rule valid from 01/01/2008, still open, loaded.
  std::shared_ptr<DataForm> loaded_rule() {
    auto form = make_form(kRulesForm);
    load_rule(*form);
    return form;
  }
};

TEST_F(DuplicateRecordTest, ClosesTheVersionAndStoresTheCopy) {
  auto form = loaded_rule();
  form->Fendrix1(rules::kOperationDate).set_input("31012011");
  const std::string close =
      "Update MOV__MRS Set MRDATIN = '01012008',MRDATFI = '31012011',User='op1',DatAgg='16122026' "
      "where MOV__MRS.IMRSID = 417;";
  const std::string copy =
      "Insert MOV__MRS (MRCODMO ,MRDESCR  ,MRDATIN ,MRDATFI ,User,DatAgg) Values ( 3,   'MORA', '01022011', "
      "'31122029','op1','16122026');";
  // The reload searches the values typed, the validity fields left out.
  const std::string reload =
      "Select All MOV__MRS.MRCODMO,MOV__MRS.MRDESCR,MOV__MRS.MRDATIN,MOV__MRS.MRDATFI,MOV__MRS.IMRSID,User,DatAgg "
      "from MOV__MRS where  MOV__MRS.MRCODMO = 3 And MOV__MRS.MRDESCR LIKE 'MORA' for extract;";
  api.select(reload,
             {{ScriptedItem::integer(3), ScriptedItem::text("MORA"), date_item(2011, 2, 1),
               date_item(2029, 12, 31), ScriptedItem::integer(418), ScriptedItem::text("op1"),
               date_item(2026, 12, 16)}},
             7);
  const std::string tiers =
      "Select all MRS__RIG.MRDECOR,MRS__RIG.MRPERCE,MRS__RIG.MRIDPRO from MRS__RIG where mrs__rig.imrsid= 418  "
      "order by MRS__RIG.MRDECOR asc for extract;";
  api.select(tiers, {}, 3);
  expect_box("Aggiorno Regole ?");
  expect_box("Aggiorno Regole ?");
  DuplicateRecord(*form);
  EXPECT_EQ(engine_statements(api), (std::vector<std::string>{close, copy, reload, tiers}));
  EXPECT_EQ(state.RecordMode, 1);
  EXPECT_EQ(form->Fendrix1(rules::kId).valore(), FormValue::real(418));
}

TEST_F(DuplicateRecordTest, CancelOnTheFirstQuestionMakesNoCopy) {
  auto form = loaded_rule();
  form->Fendrix1(rules::kOperationDate).set_input("31012011");
  expect_box("Aggiorno Regole ?", brenvox::MsgAnswer::cancel);
  DuplicateRecord(*form);
  EXPECT_TRUE(engine_statements(api).empty());
  EXPECT_EQ(state.RecordMode, 1);
  EXPECT_EQ(form->Fendrix1(rules::kTo).input(), "31122029");
  EXPECT_EQ(form->Fendrix1(rules::kId).valore(), FormValue::real(417));
}

TEST_F(DuplicateRecordTest, NothingWithoutAnOperationDate) {
  auto form = loaded_rule();
  state.RecordMode = 2;
  DuplicateRecord(*form);
  EXPECT_TRUE(engine_statements(api).empty());
  EXPECT_EQ(state.RecordMode, 1);

  state.ValidityPresent = false;
  form->Fendrix1(rules::kOperationDate).set_input("31012011");
  state.RecordMode = 2;
  DuplicateRecord(*form);
  EXPECT_EQ(state.RecordMode, 2);
}

// A form with steps of its own, which records when the engine runs them.
class StepsForm : public DataForm {
 public:
  using DataForm::DataForm;
  void after_clear() override { steps.push_back("clear"); }
  void after_load() override { steps.push_back("load"); }
  bool after_save() override {
    steps.push_back("save");
    return save_succeeds;
  }
  AfterDuplicate on_duplicate() override {
    // The new version stands in the fields: from the next day, a new key.
    steps.push_back("duplicate from " + Fendrix1(rules::kFrom).input() + " id " + Fendrix1(rules::kId).input());
    return [this](const FormValue& operation_date) {
      steps.push_back("stored " + brenvox::controls::display_text(operation_date));
    };
  }

  std::vector<std::string> steps;
  bool save_succeeds = true;
};

class FormStepsTest : public DuplicateRecordTest {
 protected:
  // The rule of loaded_rule() on a form with steps of its own.
  std::shared_ptr<StepsForm> loaded_steps_form() {
    definitions.push_back(std::make_unique<forms::FormDefinition>(
        forms::FormDefinition::parse(kRulesForm, "test.form", data_form_kinds(state.field_state))));
    auto form = app.create<StepsForm>(*definitions.back(), state);
    load_rule(*form);
    form->steps.clear();
    return form;
  }
};

// Duplica: the form's step sees the new version before it is stored, and
// the step it returns runs once it was stored; refused or cancelled, the
// second step never runs. Neither save is a loaded record's save.
TEST_F(FormStepsTest, DuplicaRunsTheFormsStepsAroundTheNewVersion) {
  struct Case {
    MsgAnswer copy_answer;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {MsgAnswer::ok, {"duplicate from 01022011 id 0", "stored 31/01/2011"}},
      {MsgAnswer::cancel, {"duplicate from 01022011 id 0"}},
  };
  for (const Case& c : cases) {
    auto form = loaded_steps_form();
    form->Fendrix1(rules::kOperationDate).set_input("31012011");
    expect_box("Aggiorno Regole ?");
    expect_box("Aggiorno Regole ?", c.copy_answer);
    if (c.copy_answer == MsgAnswer::ok) expect_box("Nessun elemento trovato per la selezione richiesta");
    DuplicateRecord(*form);
    std::vector<std::string> own = form->steps;
    std::erase_if(own, [](const std::string& step) { return step == "clear" || step == "load"; });
    EXPECT_EQ(own, c.steps);
    app.unload(*form);
    app.run_until_idle();
  }
}

constexpr const char* kRuleUpdate =
    "Update MOV__MRS Set MRCODMO = 3,MRDESCR  =   'MORA',MRDATIN = '01012008',MRDATFI = '31122029',IMRSID = 417,"
    "User='op1',DatAgg='16122026' where MOV__MRS.IMRSID = 417;";

// Salva of a loaded record runs the form's after-save step, whose refusal
// fails the save; a new record's save and a refused statement do not run it.
TEST_F(FormStepsTest, SaveRunsTheAfterSaveStepOfALoadedRecordOnly) {
  auto form = loaded_steps_form();
  expect_box("Aggiorno Regole ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  EXPECT_EQ(form->steps.front(), "save");

  form = loaded_steps_form();
  form->save_succeeds = false;
  expect_box("Aggiorno Regole ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::failed);

  form = loaded_steps_form();
  state.RecordMode = 2;
  expect_box("Aggiorno Regole ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");
  SaveRecord(*form, false, false);
  EXPECT_EQ(std::ranges::count(form->steps, "save"), 0);

  form = loaded_steps_form();
  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  api.on(kRuleUpdate, refused);
  expect_box("Aggiorno Regole ?");
  forms::ExpectedBox engine_error;
  engine_error.text = "-1\"API\"@client, line 1: Divide by zero";
  driver.boxes.expect(engine_error);
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::failed);
  EXPECT_EQ(form->steps, std::vector<std::string>{});
}

// ClearForm ends with the form's after-clear step; a load the user asked
// for runs the after-load step, a batch load for the pick list does not.
TEST_F(FormStepsTest, ClearAndLoadRunTheirSteps) {
  auto form = loaded_steps_form();
  ClearForm(*form);
  EXPECT_EQ(form->steps, std::vector<std::string>{"clear"});
  state.ResultRows.at(1, 1) = FormValue::integer(3);
  LoadRecord(*form, 1, true, false);
  EXPECT_EQ(form->steps, std::vector<std::string>{"clear"});
  LoadRecord(*form, 1, false, false);
  EXPECT_EQ(form->steps, (std::vector<std::string>{"clear", "load"}));
}

}  // namespace
}  // namespace tavrel::records::testing
