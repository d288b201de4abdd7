// The two header-detail forms (arrears rules and tariff categories) on the
// recording double: their own toolbar buttons while active and the
// toolbar's own after, a tier row inserted and then changed, the detail
// editors of the categories opening their code tables and taking the pick
// back, their lookups quiet while the grid fills, and the deletes: by
// search on the rules, by identifier with the detail rows in one
// transaction on the categories, nothing without a loaded record.
#include <gtest/gtest.h>

#include "app/forms/tests/master_forms_fixture.h"
#include "app/records/detail_grids.h"
#include "app/records/detail_rows.h"
#include "app/records/load_record.h"
#include "app/records/search_records.h"

namespace tavrel::master_data::details_form_test {
namespace {

using namespace toolbar_item;
using brenvox::MsgAnswer;
using records::testing::FormValue;
using records::testing::ScriptedItem;
using records::testing::Texts;
using brenvox::fendrix::InputField;

// The fields the tests touch.
constexpr int kRuleId = 12;
constexpr int kCategoryId = 43;

class DetailFormsTest : public testing::MasterFormsTest {
 protected:
  // The form as after a load of the record with this identifier, its grid
  // shown and empty.
  std::shared_ptr<records::DataForm> loaded(const std::string& name, int id_field, double id) {
    auto form = open(name);
    form->Fendrix1(id_field).set_valore(FormValue::real(id));
    form->set_record_mode(1);
    state.RecordMode = 1;
    form->Grid1(0).set_visible(true);
    forget_programs();
    return form;
  }

  // Salva on the shown tier line: the question, the row's statement, then
  // the reload, which finds nothing on the double.
  Texts save_tier(records::DataForm& rule) {
    forget_programs();
    expect_box("Aggiorno Penali ed interessi ?");
    expect_box("Nessun elemento trovato per la selezione richiesta");
    records::SaveGridRow(rule, 0, state.ReloginFlag);
    return programs();
  }

  // The select a search of the form sends as the form stands, learnt from
  // a search that finds nothing; one row of it is then scripted.
  std::string script_search(records::DataForm& form) {
    expect_box("Nessun elemento trovato per la selezione richiesta");
    forget_programs();
    records::SearchRecords(form, true, false);
    const std::string select = programs().front();
    int columns = 2;  // User and DatAgg
    for (const InputField* field : form.Fendrix1()) columns += records::bound_to_column(*field) ? 1 : 0;
    api.select(select, {std::vector<ScriptedItem>(std::size_t(columns), ScriptedItem::integer(4))}, columns);
    forget_programs();
    return select;
  }
};

TEST_F(DetailFormsTest, TheDetailButtonsAreTheFormsWhileItIsActive) {
  struct Case {
    const char* form;
    int image;
    const char* details;
    const char* duplica;
  };
  const Case cases[] = {
      {"Morosita", 30, "Mostra/nascondi dettagli interessi composti", "Avvia duplicazione definizione morosit\xE0"},
      {"Categorie", 29, "Mostra/nascondi dettagli voci preventivi", "Avvia duplicazione categoria"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    auto form = open(c.form);
    for (int item : {kNew, kSalva, kCut, kLeft, kRicerca, kDuplica}) EXPECT_TRUE(bars.buttons[item].enabled) << item;
    EXPECT_FALSE(bars.buttons[kScelta].enabled);
    EXPECT_EQ(bars.buttons[kLeft].image, c.image);
    EXPECT_EQ(bars.buttons[kLeft].tooltip, c.details);
    EXPECT_EQ(bars.buttons[kDuplica].tooltip, c.duplica);

    // Another form activated: the toolbar's own pictures and tooltips.
    auto streets = open("Strade");
    EXPECT_FALSE(bars.buttons[kLeft].enabled);
    EXPECT_EQ(bars.buttons[kLeft].image, 19);
    EXPECT_EQ(bars.buttons[kLeft].tooltip, "Mostra/nascondi dettagli");
    EXPECT_FALSE(bars.buttons[kDuplica].enabled);
    EXPECT_EQ(bars.buttons[kDuplica].tooltip, "Duplica il record corrente");
    app.unload(*streets);
    app.run_until_idle();
    EXPECT_EQ(bars.buttons[kLeft].image, c.image);  // active again

    app.unload(*form);
    app.run_until_idle();
    EXPECT_FALSE(bars.buttons[kLeft].enabled);
    EXPECT_EQ(bars.buttons[kLeft].image, 19);
    EXPECT_TRUE(bars.buttons[kScelta].enabled);
  }
}

TEST_F(DetailFormsTest, ATierIsInsertedThenChanged) {
  auto rule = loaded("Morosita", kRuleId, 7);
  brenvox::forms::Grid& grid = rule->Grid1(0);

  // A double-click offers an empty line; the left button alone does nothing.
  driver.click(grid);
  EXPECT_EQ(state.EditingGrid, -1);
  driver.double_click(grid);
  EXPECT_TRUE(state.ReloginFlag);
  EXPECT_EQ(state.EditingGrid, 0);
  EXPECT_TRUE(rule->Fendrix2(0).visible());
  EXPECT_EQ(rule->focused(), &rule->Fendrix2(0));
  for (const auto& [editor, text] : {std::pair{0, "30"}, {1, "1,5"}, {2, "4,25"}, {3, "365"}}) {
    driver.type_into(rule->Fendrix2(editor), text);
    driver.press(brenvox::forms::vk::kTab);
  }
  const Texts inserted = save_tier(*rule);
  ASSERT_FALSE(inserted.empty());
  EXPECT_EQ(inserted.front(),
            "Insert mrs__rig (ImrsId,MRDECOR ,MRPENAL ,MRPERCE ,MRPERIO ) Values ( 7  , 30, 1.50, 4.25, 365);");

  // A right click edits the current tier, filled from the grid.
  grid.set_visible(true);
  grid.set_rows(2);
  for (const auto& [column, text] : {std::pair{0, "30"}, {1, "1,50"}, {2, "4,25"}, {3, "365"}, {5, "12"}}) {
    grid.set_cell(1, column, text);
  }
  grid.set_row(1);
  driver.right_click(grid);
  EXPECT_FALSE(state.ReloginFlag);
  EXPECT_EQ(rule->Fendrix2(5).input(), "12");
  driver.type_into(rule->Fendrix2(2), "5");
  driver.press(brenvox::forms::vk::kTab);
  const Texts changed = save_tier(*rule);
  ASSERT_FALSE(changed.empty());
  EXPECT_EQ(changed.front(),
            "Update mrs__rig Set MRDECOR = 30,MRPENAL = 1.50,MRPERCE = 5.00,MRPERIO = 365,MRARROT =null,MRIDPRO = 12 "
            "where mrs__rig.ImrsId= 7   and MRIDPRO = 12;");
}

TEST_F(DetailFormsTest, ACategoryEditorOpensItsCodeTableAndTakesThePick) {
  struct Case {
    int editor;
    const char* code_table;  // nullptr: the editor has no lookup
    FormValue picked;
  };
  const Case cases[] = {
      {0, "Periodi", FormValue::real(80)}, {1, "Voci", FormValue::real(50)}, {3, "Iva", FormValue::real(2)},
      {2, nullptr, {}},                    {4, nullptr, {}},                  {5, nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    auto category = loaded("Categorie", kCategoryId, 1);
    driver.double_click(category->Grid1(0));
    InputField& editor = category->Fendrix2(c.editor);
    driver.double_click(editor);
    app.run_until_idle();
    if (!c.code_table) {
      EXPECT_EQ(state.ActiveDataForm, category.get());
      EXPECT_EQ(state.LookupMode, 0);
      app.unload(*category);
      app.run_until_idle();
      continue;
    }
    records::DataForm& table = *state.ActiveDataForm;
    ASSERT_EQ(table.name(), c.code_table);
    EXPECT_EQ(state.LookupMode, 1);
    EXPECT_EQ(state.LookupRequester, &editor);

    // The code table's row picked and loaded hands its code back.
    state.ResultRows.at(1, 1) = c.picked;
    records::LoadRecord(table, 1, false, false);
    EXPECT_EQ(editor.valore(), c.picked);
    EXPECT_EQ(state.LookupMode, 0);
    app.unload(table);
    app.unload(*category);
    app.run_until_idle();
  }
}

TEST_F(DetailFormsTest, ACategoryEditorDecodesOnlyOutsideTheGridsFill) {
  auto category = loaded("Categorie", kCategoryId, 1);
  InputField& period = category->Fendrix2(0);
  const std::string lookup = "Select PERIO.DESCRI from PERIO where PERIO.CODICE = 80 for extract;";

  // The fill of the grid writes its cells through the editors: no lookup.
  const std::string details =
      "Select all MOV__SKL.SKCODPER,MOV__SKL.SKCODVO,MOV__SKL.SKIMPORTO,MOV__SKL.SKCODIVA,MOV__SKL.SKFLAG,"
      "MOV__SKL.SKIDPRO from MOV__SKL where mov__skl.skidcat= 1  for extract;";
  api.select(details, {{ScriptedItem::integer(80), ScriptedItem::integer(50), ScriptedItem::text("1,00"),
                        ScriptedItem::integer(2), ScriptedItem::text("B"), ScriptedItem::integer(3)}},
             6);
  records::LoadDetailGrids(*category, false, false);
  const Texts filled = programs();
  EXPECT_EQ(std::count(filled.begin(), filled.end(), lookup), 0);

  // A changed editor decodes its code when left.
  driver.double_click(category->Grid1(0));
  forget_programs();
  driver.type_into(period, "80");
  driver.press(brenvox::forms::vk::kTab);
  const Texts typed = programs();
  ASSERT_FALSE(typed.empty());
  EXPECT_EQ(typed.front(), lookup);
}

TEST_F(DetailFormsTest, Deletes) {
  // A category goes with its added items, in one transaction.
  auto category = loaded("Categorie", kCategoryId, 17);
  category->Fendrix1(0).set_input("3");
  category->Fendrix1(2).set_valore(*FormValue::date({2025, 1, 1}));
  category->Fendrix1(3).set_valore(*FormValue::date({2026, 12, 31}));
  const std::string question =
      "Confermi cancellazione categoria codice = 3, validit\xE0 dal 01/01/2025 al 31/12/2026 ?";
  expect_box(question, MsgAnswer::cancel);
  category->SubCut();
  EXPECT_TRUE(programs().empty());
  expect_box(question, MsgAnswer::ok);
  category->SubCut();
  EXPECT_EQ(programs(), (Texts{"begin work; delete mov__skl where mov__skl.skidcat = 17; "
                               "delete mov__cat where icatid = 17; commit work;"}));
  EXPECT_EQ(category->Fendrix1(0).input(), "3");  // the form stays as it was

  // Without a loaded category nothing is asked and nothing sent.
  auto fresh = open("Categorie");
  forget_programs();
  fresh->SubCut();
  EXPECT_TRUE(api.sent.empty());

  // The rules delete what the typed conditions select, with their tiers.
  auto rule = open("Morosita");
  forget_programs();
  expect_box("Immettere i parametri atti a determinare una selezione pi\xF9 PRECISA");
  rule->SubCut();
  EXPECT_TRUE(programs().empty());
  EXPECT_EQ(state.RecordMode, 1);

  driver.type_into(rule->Fendrix1(0), "4");
  driver.press(brenvox::forms::vk::kTab);
  const std::string found = "MOV__MRS where  MOV__MRS.MRCODMO = 4";
  EXPECT_NE(script_search(*rule).find(found), std::string::npos);
  expect_box("Eliminare  1 elementi ?", MsgAnswer::ok);
  rule->SubCut();
  const Texts deleted = programs();
  ASSERT_EQ(deleted.size(), 2u);
  EXPECT_EQ(deleted[1], "begin work; delete mrs__rig where mrs__rig.ImrsId in (select MOV__MRS.IMRSID from " + found +
                            "); delete MOV__MRS where  MOV__MRS.MRCODMO = 4; commit work;");
  EXPECT_EQ(state.RecordMode, 1);
  EXPECT_EQ(rule->record_mode(), 1);
}

}  // namespace
}  // namespace tavrel::master_data::details_form_test
