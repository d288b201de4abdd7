// Duplicating a versioned record on the recording double: the current
// version closed at the operation date, the copy valid from the next day
// with a new key, both after their question; Cancel on the first question
// stops before any copy; without an operation date nothing happens. On the
// meter form the customer record and the readings follow a replacement,
// and the save of a fitted meter updates the customer.
#include "app/records/duplicate_record.h"

#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"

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

// The meter form: serial 0, validity 2 and 3, supply position 8, operation
// date 9, key 10, the old meter's last reading 12, the new one's first
// reading 13, the replaced serial 14; the rest no business of the engine.
constexpr const char* kMetersForm = R"(form Misuratori mdi_child
tag "0|#10|#2,#3,#9"
control input_field Fendrix1 0
  nome "MOV__CON.CNMATCO"
  lunghezza 12
  picture "#N = '#T'"
control input_field Fendrix1 1
control input_field Fendrix1 2
  nome "MOV__CON.CNDATIN"
  tipo 1
  lunghezza 8
  picture "#N = '#I'"
control input_field Fendrix1 3
  nome "MOV__CON.CNDATFI"
  tipo 1
  lunghezza 8
  picture "#N = '#I'"
control input_field Fendrix1 4
control input_field Fendrix1 5
control input_field Fendrix1 6
control input_field Fendrix1 7
control input_field Fendrix1 8
  nome "MOV__CON.CNPOSIZ"
  tipo 2
  picture "#N = #I"
control input_field Fendrix1 9
  nome "DATAOP"
  tipo 1
  lunghezza 8
control input_field Fendrix1 10
  nome "MOV__CON.CNIDPRO"
  tipo 2
  picture "#N = #I"
control input_field Fendrix1 11
control input_field Fendrix1 12
  nome "LETFIN"
  tipo 2
control input_field Fendrix1 13
  nome "LETINI"
  tipo 2
control input_field Fendrix1 14
  nome "MATOLD"
)";

class MeterTest : public RecordsTest {
 protected:
  // Meter 417, serial AB123 from 01/01/2008, still open, fitted to position
  // 12345 with a first reading of 10, loaded.
  std::shared_ptr<DataForm> fitted_meter() {
    auto form = make_form(kMetersForm);
    OpenForm(*form, true, "");
    app.run_until_idle();
    form->Fendrix1(0).set_input("AB123");
    form->Fendrix1(2).set_input("01012008");
    form->Fendrix1(3).set_input("31122029");
    form->Fendrix1(8).set_valore(FormValue::real(12345));
    form->Fendrix1(10).set_valore(FormValue::real(417));
    form->Fendrix1(13).set_input("10");
    state.RecordMode = 1;
    return form;
  }
};

TEST_F(MeterTest, AReplacedMeterMovesTheCustomerAndItsReadings) {
  auto form = fitted_meter();
  form->Fendrix1(9).set_input("31012011");
  form->Fendrix1(12).set_input("350");
  form->Fendrix1(14).set_input("OLD1");
  const std::string reload =
      "Select All MOV__CON.CNMATCO,MOV__CON.CNDATIN,MOV__CON.CNDATFI,MOV__CON.CNPOSIZ,MOV__CON.CNIDPRO,User,DatAgg "
      "from MOV__CON where  MOV__CON.CNMATCO = 'AB123' And MOV__CON.CNPOSIZ = 12345 for extract;";
  api.select(reload,
             {{ScriptedItem::text("AB123"), date_item(2011, 2, 1), date_item(2029, 12, 31),
               ScriptedItem::integer(12345), ScriptedItem::integer(418), ScriptedItem::text("op1"),
               date_item(2026, 12, 16)}},
             7);
  expect_box("Aggiorno Misuratori ?");
  expect_box("Aggiorno Misuratori ?");
  DuplicateRecord(*form);
  EXPECT_EQ(engine_statements(api),
            (std::vector<std::string>{
                "Update MOV__CON Set CNDATIN = '01012008',CNDATFI = '31012011',User='op1',DatAgg='16122026' "
                "where MOV__CON.CNIDPRO = 417;",
                "Insert MOV__CON (CNMATCO ,CNDATIN ,CNDATFI ,CNPOSIZ ,User,DatAgg) Values ( 'AB123', '01022011', "
                "'31122029', 12345,'op1','16122026');",
                reload,
                "Update ana__ute set utmatco='AB123' where utposiz == 12345 and utdatfi > '31012011';",
                "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'31012011',350,'OLD1');",
                "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'01022011',10,'AB123');"}));
}

// Saving a loaded meter fitted to a supply position brings the customer's
// open record up to date and records the first reading.
TEST_F(MeterTest, SavingAFittedMeterUpdatesTheCustomer) {
  auto form = fitted_meter();
  expect_box("Aggiorno Misuratori ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");  // the reload finds nothing here
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  const std::vector<std::string> sent = engine_statements(api);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], "Update ana__ute set utmatco='AB123' where utposiz == 12345 and utdatfi = '31122029' ;");
  EXPECT_EQ(sent[2], "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (12345,'01012008',10,'AB123');");
}

// The readings go only where one was typed, and a serial is written as a
// literal whatever it holds: without readings a replacement sends only the
// customer update, and a save only the customer update.
TEST_F(MeterTest, OnlyTypedReadingsAreRecorded) {
  auto form = fitted_meter();
  form->Fendrix1(0).set_input("AB'1");
  form->Fendrix1(13).set_input("");
  expect_box("Aggiorno Misuratori ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  const std::vector<std::string> saved = engine_statements(api);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], "Update ana__ute set utmatco='AB''1' where utposiz == 12345 and utdatfi = '31122029' ;");

  form = fitted_meter();
  form->Fendrix1(9).set_input("31012011");
  form->Fendrix1(13).set_input("");
  api.sent.clear();
  api.executed.clear();
  expect_box("Aggiorno Misuratori ?");
  expect_box("Aggiorno Misuratori ?");
  expect_box("Nessun elemento trovato per la selezione richiesta");
  DuplicateRecord(*form);
  const std::vector<std::string> duplicated = engine_statements(api);
  ASSERT_FALSE(duplicated.empty());
  EXPECT_EQ(duplicated.back(), "Update ana__ute set utmatco='AB123' where utposiz == 12345 and utdatfi > '31012011';");
}

}  // namespace
}  // namespace tavrel::records::testing
