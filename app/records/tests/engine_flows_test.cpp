// The record-form engine on the real engine library with a demonstration
// site: the streets form searched by pattern and by code, a pick from the
// pick list with the municipality decoded, next codes, a code picked in a
// code-table form and handed back, delete by search with and without detail
// rows. The rows in the database are read back after each step.
#include <gtest/gtest.h>

#include <memory>

#include "app/records/code_lookups.h"
#include "app/records/data_form.h"
#include "app/records/open_form.h"
#include "app/records/checked_statement.h"
#include "app/records/search_records.h"
#include "app/records/selection_list.h"
#include "app/records/tests/engine_program_test.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::records::testing {
namespace {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;

// A customers form with one detail grid of meter readings, linked to the
// customer's position.
constexpr const char* kReadingsForm = R"(form Letture mdi_child
tag "1,2,|#0|"
control input_field Fendrix1 0
  nome "ANA__UTE.UTPOSIZ"
  tipo 2
  picture "#N = #I"
control input_field Fendrix2 0
  nome "MOV__LET.LTDATA"
control input_field Fendrix2 1
  nome "MOV__LET.LTLETMC"
control grid Grid1 0
  tag "mov__let.ltposiz=#0 "
)";

class EngineFlows : public EngineProgramTest {
 protected:
  void SetUp() override {
    EngineProgramTest::SetUp();
    state.OperatorCode = 2;
  }

  // The first column of a query's rows, as display texts without trailing blanks.
  std::vector<std::string> column(const std::string& query) {
    const std::int16_t tipo = control.Tipo;
    control.Tipo = 1;
    control.TestoDal = query;
    control.Send();
    const std::int32_t rows = control.ExecR();
    control.Tipo = tipo;
    std::vector<std::string> values;
    for (int r = 1; r <= rows; ++r) {
      std::string text = brenvox::controls::display_text(control.Dati(r, 1));
      text.erase(text.find_last_not_of(' ') + 1);
      values.push_back(text);
    }
    return values;
  }
  std::string one(const std::string& query) {
    const auto values = column(query);
    return values.size() == 1 ? values[0] : "(" + std::to_string(values.size()) + " rows)";
  }
  void run(const std::string& statement) { ASSERT_TRUE(run_checked(control, statement)) << statement; }
  static std::string trimmed(const FormValue& value) {
    std::string text = brenvox::controls::display_text(value);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

TEST_F(EngineFlows, StreetsAreSearchedPickedAndDecoded) {
  auto streets = open_form(kStreetsForm);
  const std::vector<std::string> names = column("select stdescr from ana__str where stdescr like 'VIA%';");
  ASSERT_GT(names.size(), 2u);

  streets->Fendrix1(1).set_valore(FormValue::text("VIA%"));
  expect_box("Selezionati " + std::to_string(names.size()) + " records. Continuo ?", MsgAnswer::yes);
  std::string picked_name;
  driver.on_modal("Selezione", [&](forms::Form& window) {
    auto& list = static_cast<SelectionList&>(window);
    EXPECT_EQ(list.Grid1().rows(), int(names.size()) + 1);
    picked_name = list.Grid1().cell(2, 1);
    const auto [x, y] = list.Grid1().cell_origin(2, 1);
    driver.double_click(list.Grid1(), x + 10, y + 10);
  });
  SearchRecords(*streets, true, true);
  // The list shows the CHAR column padded; the field holds the name alone.
  picked_name.erase(picked_name.find_last_not_of(' ') + 1);
  EXPECT_EQ(streets->Fendrix1(1).valore(), FormValue::text(picked_name));
  const std::string code = trimmed(streets->Fendrix1(0).valore());
  const std::string town = one("select stcodco from ana__str where stcodic = " + code + ";");
  EXPECT_EQ(trimmed(streets->Fendrix1(2).valore()), town);
  const std::string name = one("select codescr from ana__com where cocodic = '" + town + "';");
  EXPECT_TRUE(streets->Fendrix1(2).valdecod().starts_with(name)) << streets->Fendrix1(2).valdecod();
  EXPECT_TRUE(streets->Fendrix1(2).valdecod().ends_with("  "));
  EXPECT_EQ(streets->record_mode(), record_mode::kLoaded);
  ASSERT_NE(streets->User(), nullptr);
  ASSERT_NE(streets->datagg(), nullptr);
  EXPECT_FALSE(streets->datagg()->caption().empty()) << "when the loaded street was saved";

  // By code: one row, loaded at once. A cleared form no longer says who
  // saved the record shown before, nor when.
  ClearForm(*streets);
  EXPECT_EQ(streets->User()->caption(), "");
  EXPECT_EQ(streets->datagg()->caption(), "");
  streets->Fendrix1(0).set_valore(FormValue::real(3));
  SearchRecords(*streets, true, true);
  EXPECT_EQ(trimmed(streets->Fendrix1(1).valore()), one("select stdescr from ana__str where stcodic = 3;"));

  // Nothing found.
  ClearForm(*streets);
  streets->Fendrix1(1).set_valore(FormValue::text("NESSUNA%"));
  expect_box("Nessun elemento trovato per la selezione richiesta");
  SearchRecords(*streets, true, true);
}

TEST_F(EngineFlows, NextCodes) {
  const std::string largest = one("select max(stcodic) from ana__str;");
  EXPECT_EQ(NextCode(state, "ANA__STR.STCODIC"), FormValue::real(std::stod(largest) + 1));
  // Municipality codes are six-digit texts beside foreign "Z" codes, which
  // are no numbers: the server refuses to read them as one.
  EXPECT_EQ(one("select max(integer(cocodic)) from ana__com;"), "(0 rows)");
  const std::string town = one("select max(integer(cocodic)) from ana__com where cocodic < 'A';");
  std::string expected = std::to_string(std::stol(town) + 1);
  expected.insert(0, 6 - expected.size(), '0');
  EXPECT_EQ(NextCode(state, "ANA__COM.COCODIC"), FormValue::text(expected));
}

TEST_F(EngineFlows, APickedCodeComesBackToTheFieldThatAsked) {
  state.data_form_makers["Strade"] = [this](forms::Application& a, ModuleState& s) {
    return a.create<DataForm>(*definitions.front(), s);
  };
  auto streets = open_form(kStreetsForm);  // the definition the maker uses
  auto readings = open_form(kReadingsForm);
  InputField& requester = readings->Fendrix1(0);
  requester.set_codice("ANA__STR.STCODIC");
  state.LookupRequester = &requester;
  std::string table = "ana__str";
  OpenCodeTableForm(app, state, table);
  app.run_until_idle();
  DataForm& code_table = *state.ActiveDataForm;
  ASSERT_NE(&code_table, streets.get());
  code_table.Fendrix1(0).set_valore(FormValue::real(4));
  SearchRecords(code_table, true, true);
  EXPECT_EQ(trimmed(requester.valore()), "4");
  EXPECT_EQ(state.LookupMode, 0);
}

TEST_F(EngineFlows, DeleteBySearchRunsAtOnce) {
  run("insert into ana__str (stcodic, stdescr) values (901, 'PROVA UNO');");
  run("insert into ana__str (stcodic, stdescr) values (902, 'PROVA DUE');");
  auto streets = open_form(kStreetsForm);
  streets->Fendrix1(1).set_valore(FormValue::text("PROVA%"));
  expect_box("Selezionati 2 records. Continuo ?", MsgAnswer::yes);
  driver.on_modal("Selezione", [&](forms::Form& window) { driver.close(window); });
  expect_box("Eliminare  2 elementi ?", MsgAnswer::ok);
  state.RecordMode = record_mode::kDeleteBySearch;
  SearchRecords(*streets, true, false);
  EXPECT_EQ(state.RecordMode, record_mode::kLoaded);
  EXPECT_EQ(one("select count(*) from ana__str where stdescr like 'PROVA%';"), "0");
}

TEST_F(EngineFlows, DeleteBySearchTakesTheDetailRowsAlong) {
  const std::string customer = "10007";
  ASSERT_NE(one("select count(*) from mov__let where ltposiz = " + customer + ";"), "0");
  const std::string others = one("select count(*) from mov__let where ltposiz <> " + customer + ";");
  auto readings = open_form(kReadingsForm);
  readings->Fendrix1(0).set_valore(FormValue::real(std::stod(customer)));
  expect_box("Eliminare  1 elementi ?", MsgAnswer::ok);
  state.RecordMode = record_mode::kDeleteBySearch;
  SearchRecords(*readings, true, false);
  EXPECT_EQ(one("select count(*) from ana__ute where utposiz = " + customer + ";"), "0");
  EXPECT_EQ(one("select count(*) from mov__let where ltposiz = " + customer + ";"), "0");
  EXPECT_EQ(one("select count(*) from mov__let where ltposiz <> " + customer + ";"), others);
}

TEST_F(EngineFlows, StatementsRunTogetherFailTogether) {
  const std::string tiers = one("select count(*) from mrs__rig where imrsid = 2;");
  ASSERT_NE(tiers, "0");
  // The second statement fails: the first one's delete is undone.
  expect_box("-1\"API\"@client, line 1: Unknown column no_such_column");
  EXPECT_FALSE(run_checked_together(
      control, {"delete mrs__rig where imrsid = 2;", "delete mov__mrs where no_such_column = 2;"}));
  EXPECT_EQ(one("select count(*) from mrs__rig where imrsid = 2;"), tiers);
  EXPECT_EQ(one("select count(*) from mov__mrs where imrsid = 2;"), "1");
}

}  // namespace
}  // namespace tavrel::records::testing
