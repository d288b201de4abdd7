// Saving, detail rows and duplication on the real engine and a demo site
// (in-process dataserver): each step's rows are read back from the
// database. A street is inserted, changed and refused by the engine; an
// arrears rule gets a tier, a changed tier and a new version.
#include <gtest/gtest.h>

#include <memory>

#include "app/records/detail_rows.h"
#include "app/records/duplicate_record.h"
#include "app/records/open_form.h"
#include "app/records/save_record.h"
#include "app/records/tests/detail_forms.h"
#include "app/records/tests/engine_program_test.h"

namespace tavrel::records::testing {
namespace {

class SavingOnTheEngine : public EngineProgramTest {
 protected:
  std::shared_ptr<DataForm> open(const char* text) { return open_form(text); }
  // The rows a selection finds, each value as the forms show it, joined by "|".
  std::vector<std::string> rows(const std::string& selection) {
    const std::int16_t tipo = control.Tipo;
    control.Tipo = 1;
    control.TestoDal = selection;
    std::vector<std::string> found;
    if (control.Send() == 0 && control.ExecR() > 0) {
      for (std::int32_t r = 1; r <= control.Righe; ++r) {
        std::string row;
        for (std::int32_t c = 1; c <= control.Colonne; ++c) {
          if (c > 1) row += "|";
          std::string value = brenvox::controls::display_text(control.Dati(r, c));
          value.erase(value.find_last_not_of(' ') + 1);  // CHAR columns come padded
          row += value;
        }
        found.push_back(row);
      }
    }
    control.Tipo = tipo;
    return found;
  }
};

TEST_F(SavingOnTheEngine, AStreetIsInsertedChangedAndRefused) {
  auto form = open(kStreetsForm);
  form->Fendrix1(0).set_input("9001");
  form->Fendrix1(1).set_input("VIA DEI MILLE");
  form->Fendrix1(3).set_input("18038");
  expect_box("Aggiorno Strade ?");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  const char* street =
      "select stcodic, stdescr, stcodco, st__cap, User from ana__str where stcodic = 9001 and DatAgg = '16122026' "
      "for extract;";
  EXPECT_EQ(rows(street), std::vector<std::string>{"9001|VIA DEI MILLE||18038|mario"});
  EXPECT_EQ(state.RecordMode, 1);
  EXPECT_EQ(form->Fendrix1(1).input().substr(0, 13), "VIA DEI MILLE");

  // A loaded record: the emptied postal code is stored as null.
  form->Fendrix1(1).set_input("VIA DEI MILLE NORD");
  form->Fendrix1(3).set_input("");
  expect_box("Aggiorno Strade ?");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  EXPECT_EQ(rows(street), std::vector<std::string>{"9001|VIA DEI MILLE NORD|||mario"});
  EXPECT_EQ(rows("select count(*) from ana__str where stcodic = 9001 and st__cap is null;"),
            std::vector<std::string>{"1"});

  // A statement the engine refuses: its error shows, the form keeps what was typed.
  form->Fendrix1(4).set_nome("ANA__STR.STNOCOL");
  form->Fendrix1(4).set_input("S");
  expect_box("Aggiorno Strade ?");
  forms::ExpectedBox refusal;
  refusal.text = "-1\"API\"@client, line 1: Unknown column STNOCOL";
  driver.boxes.expect(refusal);
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::failed);
  EXPECT_EQ(form->Fendrix1(4).valore(), FormValue::text("S"));
  EXPECT_EQ(rows(street), std::vector<std::string>{"9001|VIA DEI MILLE NORD|||mario"});
}

TEST_F(SavingOnTheEngine, ARuleGetsTiersAndANewVersion) {
  auto form = open(kRulesForm);
  form->Fendrix1(rules::kCode).set_input("77");
  form->Fendrix1(rules::kName).set_input("MORA PROVA");
  form->Fendrix1(rules::kFrom).set_input("01012008");
  form->Fendrix1(rules::kTo).set_input("31122029");
  form->Fendrix1(rules::kNote).set_input("X");
  expect_box("Aggiorno Regole ?");
  EXPECT_EQ(SaveRecord(*form, false, false), SaveOutcome::saved);
  const std::vector<std::string> stored = rows("select imrsid from mov__mrs where mrcodmo = 77;");
  ASSERT_EQ(stored.size(), 1u);
  const std::string id = stored[0];
  EXPECT_EQ(form->Fendrix1(rules::kId).input(), id);

  // A new tier, then a change of it through the right button's line.
  state.ReloginFlag = true;
  EditGridRow(*form, 0, true, true);
  form->Fendrix2(rules::kDays).set_input("30");
  form->Fendrix2(rules::kPercent).set_input("1,5");
  expect_box("Aggiorno Scaglioni ?");
  SaveGridRow(*form, 0, true);
  const std::string tiers = "select mrdecor, mrperce from mrs__rig where imrsid = " + id + ";";
  EXPECT_EQ(rows(tiers), std::vector<std::string>{"30|1,5"});
  EXPECT_EQ(form->Grid1(0).cell(1, 0), "30");
  EXPECT_FALSE(form->Fendrix2(rules::kDays).visible());

  form->Grid1(0).set_row(1);
  EditGridRow(*form, 0, false, true);
  EXPECT_EQ(form->Fendrix2(rules::kDays).input(), "30");
  form->Fendrix2(rules::kPercent).set_input("2");
  expect_box("Aggiorno Scaglioni ?");
  SaveGridRow(*form, 0, false);
  EXPECT_EQ(rows(tiers), std::vector<std::string>{"30|2"});

  // A new version from 01/02/2011; the old one ends on 31/01/2011.
  form->Fendrix1(rules::kOperationDate).set_input("31012011");
  expect_box("Aggiorno Regole ?");
  expect_box("Aggiorno Regole ?");
  // The unbound note was emptied by the last reload.
  expect_box("I campi =Nota sono obbligatori. Continuo ?");
  // The reload searches the copy by its code and name, which both versions
  // have: the operator declines the pick and the form stays as typed.
  expect_box("Selezionati 2 records. Continuo ?", brenvox::MsgAnswer::no);
  DuplicateRecord(*form);
  EXPECT_EQ(rows("select mrdatin, mrdatfi from mov__mrs where mrcodmo = 77 order by mrdatin;"),
            (std::vector<std::string>{"01/01/2008|31/01/2011", "01/02/2011|31/12/2029"}));
  EXPECT_EQ(rows("select count(*) from mov__mrs where mrcodmo = 77 and imrsid <> " + id + ";"),
            std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace tavrel::records::testing
