// The arrears rules and tariff categories forms on the real engine and the
// demonstration site, driven as a person would: a version searched and
// loaded with its detail rows, a detail row added (on the categories with
// codes picked on the code-table forms) and changed, a new version made by
// Duplica, and Cut deleting a version with its detail rows; the header and
// detail rows read back after each step.
#include <gtest/gtest.h>

#include "app/testing/demo_site_fixture.h"
#include "app/records/detail_rows.h"
#include "app/records/duplicate_record.h"
#include "app/records/search_records.h"

namespace tavrel::master_data {
namespace {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using brenvox::forms::vk::kTab;

class DetailFormsScenario : public testing::DemoSiteTest {
 protected:
  // Types the code into field 0 and searches: the one version it finds is
  // loaded, its detail grid filled.
  void load_code(records::DataForm& form, const std::string& code) {
    records::ClearForm(form);
    fill(form, {{0, code.c_str()}});
    records::SearchRecords(form, true, true);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  void fill_editors(records::DataForm& form, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [editor, text] : texts) {
      driver.type_into(form.Fendrix2(editor), text);
      driver.press(kTab);
    }
  }
  // Salva on the shown editor line, as the toolbar sends it.
  void save_row(records::DataForm& form) {
    expect_box("Aggiorno " + form.Grid1(0).tooltip() + " ?");
    records::SaveGridRow(form, state().EditingGrid, state().ReloginFlag);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  // The grid row whose first column shows `text`; -1 when none does.
  static int grid_row(brenvox::forms::Grid& grid, const std::string& text) {
    for (int r = 1; r < grid.rows(); ++r)
      if (testing::trimmed(grid.cell(r, 0)) == text) return r;
    return -1;
  }
  // Duplica with this operation date, both questions answered OK
  // (`missing` names the empty mandatory fields the insert warns about).
  // The engine reloads the copy by its typed values, which the old version
  // has too: the operator declines the pick and the form stays as typed.
  void duplicate(records::DataForm& form, int date_field, const char* date, const std::string& missing = "") {
    fill(form, {{date_field, date}});
    expect_box("Aggiorno " + form.name() + " ?");
    expect_box("Aggiorno " + form.name() + " ?");
    if (!missing.empty()) expect_box("I campi" + missing + " sono obbligatori. Continuo ?");
    expect_box("Selezionati 2 records. Continuo ?", brenvox::MsgAnswer::no);
    records::DuplicateRecord(form);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  std::string count(const std::string& table, const std::string& where) {
    const auto found = rows("select count(*) from " + table + " where " + where + ";");
    return found.size() == 1 ? found[0] : "(failed)";
  }
  records::ModuleState& state() { return site->state; }
};

TEST_F(DetailFormsScenario, ArrearsRules) {
  auto form = open("Morosita");
  load_code(*form, "1");
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "MORA UTENZE DOMESTICHE");
  EXPECT_EQ(form->Fendrix1(12).input(), "1");
  EXPECT_NE(form->Fendrix1(4).valdecod().find("INTERESSI"), std::string::npos) << form->Fendrix1(4).valdecod();
  brenvox::forms::Grid& tiers = form->Grid1(0);
  EXPECT_EQ(tiers.rows(), 3);  // the titles and the rule's two tiers

  // Button 11 shows the tiers; a double-click offers a new one.
  tiers.set_visible(true);
  driver.double_click(tiers);
  fill_editors(*form, {{0, "180"}, {1, "2"}, {2, "6"}, {3, "365"}, {4, "1"}});
  save_row(*form);
  EXPECT_EQ(rows("select mrdecor, mrpenal, mrperce, mrperio, mrarrot from mrs__rig where imrsid = 1 order by "
                 "mrdecor;"),
            (std::vector<std::string>{"10|0|2,5|365|1", "90|0|4|365|1", "180|2|6|365|1"}));

  // A right click on the new tier edits it.
  tiers.set_visible(true);
  const int added = grid_row(tiers, "180");
  ASSERT_GT(added, 0);
  tiers.set_row(added);
  driver.right_click(tiers);
  EXPECT_EQ(testing::trimmed(form->Fendrix2(0).text()), "180");
  fill_editors(*form, {{2, "6,5"}});
  save_row(*form);
  EXPECT_EQ(rows("select mrdecor, mrperce from mrs__rig where imrsid = 1 order by mrdecor;"),
            (std::vector<std::string>{"10|2,5", "90|4", "180|6,5"}));

  // Duplica: the version closes at the operation date, the copy starts the
  // next day with an identifier of its own; the tiers stay with the closed
  // version, the copy starts without any, as the engine duplicates.
  duplicate(*form, 11, "30062026");
  EXPECT_EQ(rows("select imrsid, mrdatin, mrdatfi, mrdescr from mov__mrs where mrcodmo = 1 order by imrsid;"),
            (std::vector<std::string>{"1|01/01/2025|30/06/2026|MORA UTENZE DOMESTICHE",
                                      "3|01/07/2026|31/12/2026|MORA UTENZE DOMESTICHE"}));
  EXPECT_EQ(count("mrs__rig", "imrsid = 1"), "3");
  EXPECT_EQ(count("mrs__rig", "imrsid = 3"), "0");

  // Cut deletes the versions the typed conditions select, with their tiers.
  records::ClearForm(*form);
  fill(*form, {{0, "1"}, {11, "15032026"}});
  expect_box("Eliminare  1 elementi ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(rows("select imrsid from mov__mrs where mrcodmo = 1;"), (std::vector<std::string>{"3"}));
  EXPECT_EQ(count("mrs__rig", "imrsid = 1"), "0");
  EXPECT_EQ(count("mrs__rig", "imrsid = 2"), "2");
  EXPECT_EQ(form->record_mode(), 1);
}

TEST_F(DetailFormsScenario, TariffCategories) {
  auto form = open("Categorie");
  load_code(*form, "1");
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "DOMESTICA RESIDENTE");
  EXPECT_EQ(form->Fendrix1(43).input(), "1");
  EXPECT_NE(form->Fendrix1(44).valdecod().find("MORA UTENZE DOMESTICHE"), std::string::npos);
  brenvox::forms::Grid& items = form->Grid1(0);
  EXPECT_EQ(items.rows(), 2);  // the titles and the bank charge

  // A new added item: its period picked on the periods form, which opens
  // from the editor and hands the code back.
  items.set_visible(true);
  driver.double_click(items);
  driver.double_click(form->Fendrix2(0));
  app.run_until_idle();
  records::DataForm& periods = *state().ActiveDataForm;
  ASSERT_EQ(periods.name(), "Periodi");
  load_code(periods, "80");
  EXPECT_EQ(testing::trimmed(form->Fendrix2(0).input()), "80");
  app.unload(periods);
  app.run_until_idle();
  ASSERT_EQ(state().ActiveDataForm, form.get());
  fill_editors(*form, {{1, "50"}, {2, "2,5"}, {3, "2"}, {4, "b"}});
  save_row(*form);
  EXPECT_EQ(rows("select skcodper, skcodvo, skimporto, skcodiva, skflag from mov__skl where skidcat = 1 order by "
                 "skcodper;"),
            (std::vector<std::string>{"0|50|1|2|B", "80|50|2,5|2|B"}));

  // Duplica: the closed version keeps its items, the copy has none.
  duplicate(*form, 42, "30062026", " 1\xB0 Ecc.");
  EXPECT_EQ(rows("select icatid, cadatin, cadatfi from mov__cat where cacodic = 1 order by icatid;"),
            (std::vector<std::string>{"1|01/01/2025|30/06/2026", "4|01/07/2026|31/12/2026"}));
  EXPECT_EQ(count("mov__skl", "skidcat = 1"), "2");
  EXPECT_EQ(count("mov__skl", "skidcat = 4"), "0");

  // Cut on the closed version deletes it with its items, the rest stays.
  records::ClearForm(*form);
  fill(*form, {{0, "1"}, {42, "15032026"}});
  records::SearchRecords(*form, true, true);
  ASSERT_EQ(form->Fendrix1(43).input(), "1");
  expect_box("Confermi cancellazione categoria codice = 1, validit\xE0 dal 01/01/2025 al 30/06/2026 ?",
             MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(rows("select icatid from mov__cat where cacodic = 1;"), (std::vector<std::string>{"4"}));
  EXPECT_EQ(count("mov__skl", "skidcat = 1"), "0");
  EXPECT_EQ(count("mov__cat", "cacodic <> 1"), "2");
  EXPECT_EQ(testing::trimmed(form->Fendrix1(1).text()), "DOMESTICA RESIDENTE");  // the form stays
}

}  // namespace
}  // namespace tavrel::master_data
