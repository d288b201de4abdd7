// A headless program of the main program's kind for the record-form
// engine's tests and benchmarks: a main window, the module state and one
// query control on a client API of the caller's (the recording double or
// the real engine), and data forms built from definition texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/records/data_form.h"
#include "app/records/module_state.h"
#include "app/records/open_form.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/application.h"
#include "platform/forms/headless/driver.h"

namespace tavrel::records::testing {

namespace forms = brenvox::forms;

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

// The head of every selection the streets form builds, up to its conditions.
inline constexpr const char* kStreetsSelection =
    "Select All ANA__STR.STCODIC,ANA__STR.STDESCR,ANA__STR.STCODCO,ANA__STR.ST__CAP,ANA__STR.STFOGNA,User,DatAgg from "
    "ANA__STR where ";

// A headless program of the main program's kind around one query control
// on the given client API: the main window, the module state that points at
// both (capacity 50), and data forms made from definition texts.
struct HeadlessProgram {
  explicit HeadlessProgram(brenvox::corvinde::ClientApi& api) : control(app, api, results) {
    driver.attach(app);
    main_window = app.create<forms::Form>("frmMain", forms::FormKind::mdi_main);
    app.show(*main_window);
    state.MainWindow = main_window.get();
    state.Corvinde1 = &control;
    state.ResultRows.dimension(50);
  }

  // A data form from a definition text, activated with clearing.
  std::shared_ptr<DataForm> open_form(const std::string& text) {
    auto form = make_form(text);
    OpenForm(*form, true, "");
    app.run_until_idle();
    return form;
  }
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

  // Outlives the application, whose forms point at it until they go.
  ModuleState state;
  forms::HeadlessDriver driver{forms::local_time(2026, 12, 16, 10, 0, 0), "/nonexistent"};
  forms::Application app{driver.services(), "Tavrel"};
  brenvox::corvinde::QueryResults results;
  brenvox::corvinde::QueryControl control;
  std::shared_ptr<forms::Form> main_window;
  std::vector<std::unique_ptr<forms::FormDefinition>> definitions;
};

}  // namespace tavrel::records::testing
