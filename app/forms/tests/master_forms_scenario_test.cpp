// The master-data forms on the real engine and the demonstration site,
// driven as a person would, one scenario each: codes proposed, typed and
// decoded through their lookups, a search through the engine's question and
// the pick list, and Cut (a delete on the forms that delete by code, nothing
// elsewhere), the rows read back after each step.
#include <gtest/gtest.h>

#include "app/forms/tests/demo_site_fixture.h"
#include "app/records/search_records.h"
#include "app/records/selection_list.h"

namespace tavrel::forms {
namespace {

using brenvox::MsgAnswer;
using brenvox::controls::FormValue;
using brenvox::forms::vk::kTab;
using testing::trimmed;

class MasterFormsScenario : public testing::DemoSiteTest {
 protected:
  // Types the pattern into the field and searches; with `count` rows the
  // engine asks first and the pick list offers them, and `row` is picked.
  void search(records::DataForm& form, int field, const std::string& pattern, int count, int row) {
    records::ClearForm(form);
    driver.type_into(form.Fendrix1(field), pattern);
    driver.press(kTab);
    if (count > 1) {
      expect_box("Selezionati " + std::to_string(count) + " records. Continuo ?", MsgAnswer::yes);
      driver.on_modal("Selezione", [this, count, row](brenvox::forms::Form& window) {
        auto& list = static_cast<records::SelectionList&>(window);
        EXPECT_EQ(list.Grid1().rows(), count + 1);
        const auto [x, y] = list.Grid1().cell_origin(row, 1);
        driver.double_click(list.Grid1(), x + 10, y + 10);
      });
    }
    records::SearchRecords(form, true, true);
    EXPECT_EQ(driver.boxes.pending(), 0u);
  }
  std::string shown(records::DataForm& form, int field) { return trimmed(form.Fendrix1(field).text()); }
  std::string count(const std::string& table, const std::string& where) {
    const auto found = rows("select count(*) from " + table + " where " + where + ";");
    return found.size() == 1 ? found[0] : "(no count)";
  }
};

TEST_F(MasterFormsScenario, Streets) {
  auto form = open("Strade");

  // The next free code, then the name and the municipality, whose postal
  // code lands in the empty field 3 (the focus passes through it).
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

  // A search by name: the engine's question before several rows, the pick
  // list, the second row loaded with its municipality decoded.
  search(*form, 1, "VIA %", 10, 2);
  EXPECT_EQ(form->Fendrix1(0).input(), "2");
  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "VIA GIUSEPPE MAZZINI");
  EXPECT_EQ(form->Fendrix1(2).valdecod(), provaglio);
  EXPECT_EQ(trimmed(form->User()->caption()), "demo");

  // Cut: Cancel keeps the street, OK deletes it at once; the form stays.
  expect_box("Confermi cancellazione strada codice = 2 ?", MsgAnswer::cancel);
  form->SubCut();
  EXPECT_EQ(count("ana__str", "stcodic = 2"), "1");
  expect_box("Confermi cancellazione strada codice = 2 ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(count("ana__str", "stcodic = 2"), "0");
  EXPECT_EQ(count("ana__str", "stcodic <> 2"), "11");
  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "VIA GIUSEPPE MAZZINI");
}

TEST_F(MasterFormsScenario, VatCodes) {
  auto form = open("Iva");
  // A typed item code is not decoded while typing: this form has no lookup
  // handler; a loaded VAT code shows its item's description.
  driver.type_into(form->Fendrix1(7), "60");
  driver.press(kTab);
  EXPECT_EQ(form->Fendrix1(7).valdecod(), "");
  search(*form, 1, "IVA%", 2, 2);
  EXPECT_EQ(shown(*form, 1), "IVA 22%");
  EXPECT_EQ(form->Fendrix1(0).input(), "2");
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
  driver.type_into(form->Fendrix1(9), "15");
  driver.press(kTab);
  EXPECT_EQ(trimmed(form->Fendrix1(9).valdecod()), "SVIZZERA");

  search(*form, 2, "%ISEO", 2, 1);
  EXPECT_EQ(shown(*form, 2), "PROVAGLIO D'ISEO");
  EXPECT_EQ(trimmed(form->Fendrix1(9).valdecod()), "ITALIA");
  form->SubCut();
  EXPECT_EQ(count("ana__com", "cocodic = '017151'"), "1");
}

TEST_F(MasterFormsScenario, BillItems) {
  auto form = open("Voci");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(61));
  driver.type_into(form->Fendrix1(20), "2");
  driver.press(kTab);
  EXPECT_EQ(form->Fendrix1(20).valdecod().substr(0, 9), "IVA 22%  ");
  EXPECT_NE(form->Fendrix1(20).valdecod().find("22"), std::string::npos);

  // Sorted by code: the three fixed charges in code order.
  search(*form, 1, "QUOTA FISSA%", 3, 3);
  EXPECT_EQ(shown(*form, 1), "QUOTA FISSA NON DOMESTICA");
  EXPECT_EQ(form->Fendrix1(0).input(), "3");
  expect_box("Confermi cancellazione voce di bolletta  codice = 3 ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(count("codvo", "codice = 3"), "0");
  EXPECT_EQ(count("codvo", "codice = 2"), "1");
}

TEST_F(MasterFormsScenario, BillingPeriods) {
  auto form = open("Periodi");
  driver.type_into(form->Fendrix1(7), "4");
  driver.press(kTab);
  EXPECT_EQ(trimmed(form->Fendrix1(7).valdecod()), "SOLLECITO DI PAGAMENTO");

  // One period found: loaded at once, no question.
  search(*form, 0, "91", 1, 1);
  EXPECT_EQ(shown(*form, 3), "INTERESSI DI MORA 2025");
  EXPECT_EQ(trimmed(form->Fendrix1(9).input()), "I");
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
  search(*form, 1, "PROVAGLIO%", 2, 2);
  EXPECT_EQ(shown(*form, 1), "PROVAGLIO COLLINA");
  form->SubCut();
  EXPECT_EQ(count("giri", "codice = 2"), "1");
}

TEST_F(MasterFormsScenario, Banks) {
  auto form = open("Banche");
  driver.double_click(form->Fendrix1(0));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(4));
  search(*form, 2, "08735", 1, 1);
  EXPECT_EQ(shown(*form, 1), "CASSA RURALE FRANCIACORTA");
  form->SubCut();
  EXPECT_EQ(count("banche", "codice = 2"), "1");
}

}  // namespace
}  // namespace tavrel::forms
