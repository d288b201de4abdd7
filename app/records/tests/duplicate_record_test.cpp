// Duplicating a versioned record on the recording double: the current
// version closed at the operation date, the copy valid from the next day
// with a new key, both after their question; Cancel on the first question
// stops before any copy; without an operation date nothing happens.
#include "app/records/duplicate_record.h"

#include "app/records/open_form.h"
#include "app/records/tests/detail_forms.h"
#include "app/records/tests/records_fixture.h"

namespace tavrel::records::testing {
namespace {

class DuplicateRecordTest : public RecordsTest {
 protected:
  // A rule valid from 01/01/2008, still open, loaded.
  std::shared_ptr<DataForm> loaded_rule() {
    auto form = make_form(kRulesForm);
    OpenForm(*form, true, "");
    app.run_until_idle();
    form->Fendrix1(rules::kCode).set_valore(FormValue::real(3));
    form->Fendrix1(rules::kName).set_input("MORA");
    form->Fendrix1(rules::kFrom).set_input("01012008");
    form->Fendrix1(rules::kTo).set_input("31122029");
    form->Fendrix1(rules::kId).set_valore(FormValue::real(417));
    form->Fendrix1(rules::kNote).set_input("X");
    form->set_record_mode(1);
    state.RecordMode = 1;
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

}  // namespace
}  // namespace tavrel::records::testing
