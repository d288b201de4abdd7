// A headless program for the record-form engine's tests: a main window, the
// module state, a query control on the recording double of the client API
// (connected, its log cleared) and data forms built from definition texts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/records/data_form.h"
#include "app/records/module_state.h"
#include "controls/querycontrol/query_control.h"
#include "controls/querycontrol/testing/recording_client_api.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::records::testing {

namespace forms = brenvox::forms;
using brenvox::controls::FormValue;
using brenvox::fendrix::InputField;
using brenvox::corvinde::testing::ScriptedItem;

// The streets form as the engine sees it: five bound fields of ANA__STR,
// field 2 a municipality lookup that copies its postal code into field 3.
inline constexpr const char* kStreetsForm = R"(form Strade mdi_child
caption "Archivio Strade"
tag "0|#0|"
control label User
control label datagg
control input_field Fendrix1 0
  tag "Codice"
  nome "ANA__STR.STCODIC"
  tipo 2
  lunghezza 5
  picture "#N = #I"
  bounds 0 0 1200 285
control input_field Fendrix1 1
  tag "Descrizione"
  nome "ANA__STR.STDESCR"
  lunghezza 25
  picture "#N LIKE '#S'"
  bounds 0 300 3000 285
control input_field Fendrix1 2
  tag "Comune"
  nome "ANA__STR.STCODCO"
  lunghezza 6
  picture "#N = '#T'"
  codice "ANA__COM.COCODIC"
  decodifica "ANA__COM.CODESCR,ana__com.co__cap"
  default "3,2|"
  perc_stat 75
  bounds 0 600 4000 285
control input_field Fendrix1 3
  tag "C.A.P."
  nome "ANA__STR.ST__CAP"
  lunghezza 5
  picture "#N = '#T'"
  bounds 0 900 800 285
control input_field Fendrix1 4
  tag "Fognata"
  nome "ANA__STR.STFOGNA"
  lunghezza 1
  picture "#N = '#T'"
  range "S;N;P;"
  bounds 900 900 400 285
)";

class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.attach(app);
    main_window = app.create<forms::Form>("frmMain", forms::FormKind::mdi_main);
    app.show(*main_window);
    state.MainWindow = main_window.get();
    state.Corvinde1 = &control;
    state.ResultRows.dimension(50);
    control.Host = "Acqua";
    control.User = "op1";
    control.Passwd = "pw1";
    ASSERT_EQ(control.Connessione(), 0);
    api.calls.clear();
    api.sent.clear();
    api.executed.clear();
  }
  void TearDown() override { EXPECT_EQ(driver.boxes.pending(), 0u) << "expected message boxes not shown"; }

  // A data form from a definition text; each test's texts are read anew.
  std::shared_ptr<DataForm> make_form(const std::string& text) {
    definitions.push_back(std::make_unique<forms::FormDefinition>(
        forms::FormDefinition::parse(text, "test.form", data_form_kinds(state.field_state))));
    return app.create<DataForm>(*definitions.back(), state);
  }

  void expect_box(std::string text, brenvox::MsgAnswer answer = brenvox::MsgAnswer::ok) {
    forms::ExpectedBox box;
    box.text = std::move(text);
    box.answer = answer;
    driver.boxes.expect(std::move(box));
  }

  static std::vector<ScriptedItem> texts(std::initializer_list<const char*> values) {
    std::vector<ScriptedItem> row;
    for (const char* v : values) row.push_back(ScriptedItem::text(v));
    return row;
  }

  // The programs the engine ran, without the query control's own reads.
  std::vector<std::string> programs() const {
    std::vector<std::string> texts;
    for (const std::string& text : api.executed)
      if (text != "print $rows();" && text != "print $cols();" && text != "printall;") texts.push_back(text);
    return texts;
  }
  void forget_programs() {
    api.calls.clear();
    api.sent.clear();
    api.executed.clear();
  }

  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  brenvox::corvinde::testing::RecordingClientApi api;
  brenvox::corvinde::QueryResults results;
  brenvox::corvinde::QueryControl control{app, api, results};
  ModuleState state;
  std::shared_ptr<forms::Form> main_window;
  std::vector<std::unique_ptr<forms::FormDefinition>> definitions;
};

}  // namespace tavrel::records::testing
