// The master-data forms on the real engine and the demonstration site,
// driven as a person would, one scenario each: codes proposed, typed and
// decoded through their lookups, a search through the engine's question and
// the pick list, and Cut (a delete on the forms that delete by code, nothing
// elsewhere), the rows read back after each step.
#include <gtest/gtest.h>

#include "app/testing/demo_site_fixture.h"

namespace tavrel::master_data {
namespace {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using brenvox::forms::vk::kTab;
using testing::trimmed;

using MasterFormsScenario = testing::DemoSiteTest;

TEST_F(MasterFormsScenario, Streets) {
  auto form = open("Strade");

  // A new street: the next free code, the name, the municipality, whose
  // postal code lands in the empty field 3 (the focus passes through it).
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(13));
  EXPECT_EQ(form->focused(), &form->Fendrix1(1));
  driver.type("via delle rose");
  driver.press(kTab);
  driver.type("017151");
  driver.press(kTab);
  // The name as CHAR(35) holds it, then the two blanks of a description.
  const std::string provaglio = "PROVAGLIO D'ISEO" + std::string(19 + 2, ' ');
  EXPECT_EQ(form->Fendrix1(2).valdecod(), provaglio);
  EXPECT_EQ(form->Fendrix1(3).valore(), FormValue::text("25050"));
  EXPECT_EQ(form->focused(), &form->Fendrix1(4));
  EXPECT_EQ(site->bars.help_line, "S=Si N=No P=Parzialmente");
  driver.type("p");
  driver.press(kTab);
  save(*form);
  EXPECT_EQ(row("select stdescr, stcodco, st__cap, stfogna, User from ana__str where stcodic = 13;"),
            "VIA DELLE ROSE|017151|25050|P|mario");
  EXPECT_EQ(count("ana__str", "stcodic = 13 and DatAgg = '16122026'"), "1");
  EXPECT_EQ(trimmed(form->User()->caption()), "mario");

  // A search by name: the engine's question before several rows, the pick
  // list, the second row loaded with its municipality decoded.
  search(*form, 1, "VIA %", 11, 2);
  EXPECT_EQ(form->Fendrix1(0).input(), "2");
  EXPECT_EQ(shown(*form, 1), "VIA GIUSEPPE MAZZINI");
  EXPECT_EQ(form->Fendrix1(2).valdecod(), provaglio);
  EXPECT_EQ(trimmed(form->User()->caption()), "demo");

  // A change saved: the row updated, the other rows as they were.
  fill(*form, {{4, "N"}});
  save(*form);
  EXPECT_EQ(row("select stdescr, stfogna, User from ana__str where stcodic = 2;"), "VIA GIUSEPPE MAZZINI|N|mario");
  EXPECT_EQ(count("ana__str", "stfogna = 'N'"), "4");

  // Cut on the new street, which no customer uses: Cancel keeps it, OK
  // deletes it at once; the form stays.
  search(*form, 0, "13", 1, 1);
  expect_box("Confermi cancellazione strada codice = 13 ?", MsgAnswer::cancel);
  form->SubCut();
  EXPECT_EQ(count("ana__str", "stcodic = 13"), "1");
  expect_box("Confermi cancellazione strada codice = 13 ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(count("ana__str", "stcodic = 13"), "0");
  EXPECT_EQ(count("ana__str", "stcodic <> 13"), "12");
  EXPECT_EQ(shown(*form, 1), "VIA DELLE ROSE");
}

// A loaded CHAR value shows as it was typed, without the blanks that pad it
// to the column's width: the clerk types at its end, and the row saved
// holds what the field shows.
TEST_F(MasterFormsScenario, TextTypedAtTheEndOfALoadedValue) {
  auto form = open("Strade");
  search(*form, 0, "2", 1, 1);
  EXPECT_EQ(form->Fendrix1(1).text(), "VIA GIUSEPPE MAZZINI");
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA GIUSEPPE MAZZINI"));
  driver.click(form->Fendrix1(1));
  driver.press(brenvox::forms::vk::kEnd);
  driver.type(" 2");
  driver.press(kTab);
  EXPECT_EQ(form->Fendrix1(1).text(), "VIA GIUSEPPE MAZZINI 2");
  save(*form);
  EXPECT_EQ(row("select stdescr from ana__str where stcodic = 2;"), "VIA GIUSEPPE MAZZINI 2");
}

TEST_F(MasterFormsScenario, VatCodes) {
  auto form = open("Iva");
  // The item code is not decoded while typing (no lookup handler here); the
  // saved and reloaded record shows its item's description.
  fill(*form, {{0, "5"}, {1, "iva 4%"}, {2, "4"}, {3, "I"}, {4, "5"}, {5, "100"}, {7, "60"}, {6, "S"}});
  EXPECT_EQ(form->Fendrix1(7).valdecod(), "");
  save(*form);
  EXPECT_EQ(row("select descri, raggru, numcol, flag, codvoce, User from tabiva where codice = 5;"),
            "IVA 4%|I|5|S|60|mario");
  EXPECT_EQ(trimmed(form->Fendrix1(7).valdecod()), "DEPOSITO CAUZIONALE");

  search(*form, 1, "IVA%", 3, 2);
  EXPECT_EQ(shown(*form, 1), "IVA 22%");
  EXPECT_EQ(form->Fendrix1(0).input(), "2");
  // The demonstration's VAT codes have no threshold, which is mandatory.
  fill(*form, {{4, "7"}});
  save(*form, "  % ");
  EXPECT_EQ(row("select descri, numcol, User from tabiva where codice = 2;"), "IVA 22%|7|mario");
  form->SubCut();  // Cut does nothing here
  EXPECT_EQ(count("tabiva", "codice = 2"), "1");
}

TEST_F(MasterFormsScenario, Municipalities) {
  auto form = open("Comuni");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).input(), "");  // the code is field 1 here
  driver.double_click(form->Fendrix1(1));
  // The largest municipality code read as a number, plus one, as text.
  const FormValue proposed = form->Fendrix1(1).valore();
  EXPECT_EQ(proposed.kind(), brenvox::controls::ValueKind::Text);
  EXPECT_EQ(brenvox::controls::to_number(proposed), 17152);
  EXPECT_EQ(form->focused(), &form->Fendrix1(2));
  fill(*form, {{2, "monticelli brusati"}, {3, "17111"}, {5, "25040"}, {7, "bs"}, {9, "15"}});
  EXPECT_EQ(trimmed(form->Fendrix1(9).valdecod()), "SVIZZERA");
  save(*form);
  EXPECT_EQ(row("select codescr, coistat, co__cap, cosigpr, coistna, User from ana__com where codescr like 'MONT%';"),
            "MONTICELLI BRUSATI|17111|25040|BS|15|mario");

  search(*form, 2, "%ISEO", 2, 1);
  EXPECT_EQ(shown(*form, 2), "PROVAGLIO D'ISEO");
  EXPECT_EQ(trimmed(form->Fendrix1(9).valdecod()), "ITALIA");
  fill(*form, {{5, "25051"}});
  save(*form);
  EXPECT_EQ(row("select co__cap, User from ana__com where cocodic = '017151';"), "25051|mario");
  form->SubCut();  // Cut does nothing here
  EXPECT_EQ(count("ana__com", "cocodic = '017151'"), "1");
}

TEST_F(MasterFormsScenario, BillItems) {
  auto form = open("Voci");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(61));
  fill(*form, {{1, "nolo contatore"}, {18, "nr"}, {12, "S"}, {11, "I"}, {2, "S"}, {9, "4"}, {19, "A"},
               {21, "N"}, {20, "2"}});
  EXPECT_EQ(form->Fendrix1(20).valdecod().substr(0, 9), "IVA 22%  ");
  EXPECT_NE(form->Fendrix1(20).valdecod().find("22"), std::string::npos);
  save(*form);
  EXPECT_EQ(row("select descri, unimis, asmora, flagsi, flagcb, flagag, flagpa, iva, User from codvo where codice = 61;"),
            "NOLO CONTATORE|NR|S|I|S|A|N|2|mario");
  EXPECT_EQ(count("codvo", "codice = 61 and import = 4"), "1");

  // Sorted by code: the three fixed charges in code order.
  search(*form, 1, "QUOTA FISSA%", 3, 3);
  EXPECT_EQ(shown(*form, 1), "QUOTA FISSA NON DOMESTICA");
  EXPECT_EQ(form->Fendrix1(0).input(), "3");
  fill(*form, {{9, "30"}});
  save(*form);
  EXPECT_EQ(count("codvo", "codice = 3 and import = 30 and User = 'mario'"), "1");
  search(*form, 0, "61", 1, 1);
  expect_box("Confermi cancellazione voce di bolletta  codice = 61 ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(count("codvo", "codice = 61"), "0");
  EXPECT_EQ(count("codvo", "codice = 3"), "1");
}

TEST_F(MasterFormsScenario, BillingPeriods) {
  auto form = open("Periodi");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(93));
  fill(*form, {{1, "01012027"}, {2, "28022027"}, {10, "2027"}, {3, "gennaio - febbraio 2027"}, {4, "30"},
               {5, "4"}, {7, "4"}, {6, "D"}, {9, "B"}});
  EXPECT_EQ(trimmed(form->Fendrix1(7).valdecod()), "SOLLECITO DI PAGAMENTO");
  save(*form);
  EXPECT_EQ(row("select descri, giorn, mese, tipo, codevn, alfa, anno, User from perio where codice = 93;"),
            "GENNAIO - FEBBRAIO 2027|30|4|D|4|B|2027|mario");
  EXPECT_EQ(count("perio", "codice = 93 and datin = '01012027' and datfi = '28022027'"), "1");

  // One period found: loaded at once, no question.
  search(*form, 0, "91", 1, 1);
  EXPECT_EQ(shown(*form, 3), "INTERESSI DI MORA");
  EXPECT_EQ(trimmed(form->Fendrix1(9).input()), "I");
  // The interest periods have no consumption dates, which are mandatory.
  fill(*form, {{4, "15"}});
  save(*form, " Data Iniziale Data finale");
  EXPECT_EQ(row("select giorn, alfa, User from perio where codice = 91;"), "15|I|mario");
  expect_box("Confermi cancellazione periodo codice = 91 ?", MsgAnswer::cancel);
  form->SubCut();
  EXPECT_EQ(count("perio", "codice = 91"), "1");
  expect_box("Confermi cancellazione periodo codice = 91 ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(count("perio", "codice = 91"), "0");
  EXPECT_EQ(count("perio", "codice = 92"), "1");
}

TEST_F(MasterFormsScenario, ReadingRoutes) {
  auto form = open("Giri");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(5));
  fill(*form, {{1, "clusane"}});
  save(*form);
  EXPECT_EQ(row("select descri, User from giri where codice = 5;"), "CLUSANE|mario");

  search(*form, 1, "PROVAGLIO%", 2, 2);
  EXPECT_EQ(shown(*form, 1), "PROVAGLIO COLLINA");
  fill(*form, {{1, "provaglio colline"}});
  save(*form);
  EXPECT_EQ(row("select descri, User from giri where codice = 2;"), "PROVAGLIO COLLINE|mario");
  form->SubCut();  // Cut does nothing here
  EXPECT_EQ(count("giri", "codice = 2"), "1");
}

TEST_F(MasterFormsScenario, Banks) {
  auto form = open("Banche");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(4));
  // No field is mandatory: a bank with a name only is saved without a warning.
  fill(*form, {{1, "banca nuova"}});
  save(*form);
  EXPECT_EQ(row("select desban, codabi, User from banche where codice = 4;"), "BANCA NUOVA||mario");

  search(*form, 2, "08735", 1, 1);
  EXPECT_EQ(shown(*form, 1), "CASSA RURALE FRANCIACORTA");
  fill(*form, {{6, "0000000001"}});
  save(*form);
  EXPECT_EQ(row("select ccnumr, codabi, User from banche where codice = 2;"), "0000000001|08735|mario");
  form->SubCut();  // Cut does nothing here
  EXPECT_EQ(count("banche", "codice = 2"), "1");
}

}  // namespace
}  // namespace tavrel::master_data
