// A header-detail form for the tests of saving, duplicating and the detail
// grids: an arrears rule (MOV__MRS) with a validity period and its tiers
// (MRS__RIG) in one grid, as the schema has them; a fixture with such a
// rule loaded; and what the engine was given, without the query control's
// own reads.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"
#include "controls/inputfield/input_field.h"
#include "controls/querycontrol/testing/recording_client_api.h"

namespace tavrel::records::testing {

using brenvox::fendrix::InputField;

// The rule's master fields.
namespace rules {
inline constexpr int kCode = 0;
inline constexpr int kName = 1;
inline constexpr int kFrom = 2;
inline constexpr int kTo = 3;
inline constexpr int kOperationDate = 4;
inline constexpr int kId = 5;
inline constexpr int kNote = 6;
// The tiers' columns.
inline constexpr int kDays = 0;
inline constexpr int kPercent = 1;
inline constexpr int kTierId = 2;
}  // namespace rules

// Key field 5 (the rule's identifier), validity fields 2 and 3, the
// operation date 4; one grid of three columns linked by the identifier,
// whose third column (PercStat 101) is the row key.
inline constexpr const char* kRulesForm = R"(form Regole mdi_child
caption "Regole di morosità"
tag "1,3,|#5|#2,#3,#4"
control label User
control label datagg
control input_field Fendrix1 0
  tag "Codice"
  nome "MOV__MRS.MRCODMO"
  tipo 2
  lunghezza 4
  picture "#N = #I"
control input_field Fendrix1 1
  tag "+Descrizione"
  nome "MOV__MRS.MRDESCR"
  lunghezza 30
  picture "#N LIKE '#S'"
  obbligatorio yes
control input_field Fendrix1 2
  tag "Dal"
  nome "MOV__MRS.MRDATIN"
  tipo 1
  lunghezza 8
  picture "#N = '#I'"
control input_field Fendrix1 3
  tag "Al"
  nome "MOV__MRS.MRDATFI"
  tipo 1
  lunghezza 8
  picture "#N = '#I'"
control input_field Fendrix1 4
  tag "Data operazione"
  nome "DATAOP"
  tipo 1
  lunghezza 8
control input_field Fendrix1 5
  tag "Id"
  nome "MOV__MRS.IMRSID"
  tipo 2
  lunghezza 9
  picture "#N = #I"
control input_field Fendrix1 6
  tag "=Nota"
  nome "NOTA"
  obbligatorio yes
control input_field Fendrix2 0
  tag "Giorni"
  nome "MRS__RIG.MRDECOR"
  tipo 2
  lunghezza 4
  picture "#N = #I"
  ordinamento "C"
  bounds 0 0 800 285
control input_field Fendrix2 1
  tag "+Percentuale"
  nome "MRS__RIG.MRPERCE"
  tipo 2
  lunghezza 7
  decimali 2
  picture "#N = #I"
  bounds 0 0 1200 285
control input_field Fendrix2 2
  tag "Id"
  nome "MRS__RIG.MRIDPRO"
  tipo 2
  lunghezza 9
  picture "#N = #I"
  perc_stat 101
  bounds 0 0 900 285
control grid Grid1 0
  tag "mrs__rig.imrsid=#5 "
  tooltip "Scaglioni"
  rows 2
  bounds 0 3000 6000 1500
)";

// A FLOAT and a DATE as the engine delivers them.
inline brenvox::corvinde::testing::ScriptedItem real_item(double value) {
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &value, 8);
  return {5, bytes};
}
inline brenvox::corvinde::testing::ScriptedItem date_item(std::uint16_t year, std::uint8_t month, std::uint8_t day) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &year, 2);
  bytes[2] = char(month);
  bytes[3] = char(day);
  return {6, bytes};
}

// The rule 418 loaded, its tiers' grid empty; nothing sent yet.
class LoadedRuleTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    form = make_form(kRulesForm);
    OpenForm(*form, true, "");
    app.run_until_idle();
    form->Fendrix1(rules::kId).set_valore(FormValue::real(418));
    form->set_record_mode(1);
    state.RecordMode = 1;
    api.executed.clear();
  }
  brenvox::forms::Grid& grid() const { return form->Grid1(0); }

  std::shared_ptr<DataForm> form;
};

// The texts the engine ran, without the control's own row and column reads.
inline std::vector<std::string> engine_statements(const brenvox::corvinde::testing::RecordingClientApi& api) {
  std::vector<std::string> texts;
  for (const std::string& text : api.executed) {
    if (text.empty() || text == "print $rows();" || text == "print $cols();" || text == "printall;") continue;
    texts.push_back(text);
  }
  return texts;
}

}  // namespace tavrel::records::testing
