// The streets form on the real engine and the demonstration site, driven as
// a person would: a new street through the next-code proposal and the
// municipality lookup, a search that asks before reading several rows and
// offers the pick list, and Cut; the rows are read back after each step.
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

class StreetsScenario : public testing::DemoSiteTest {};

TEST_F(StreetsScenario, NewStreetThroughTheLookupsSearchPickAndDelete) {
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
  records::ClearForm(*form);
  driver.type_into(form->Fendrix1(1), "VIA %");
  driver.press(kTab);
  expect_box("Selezionati 10 records. Continuo ?", MsgAnswer::yes);
  driver.on_modal("Selezione", [this](brenvox::forms::Form& window) {
    auto& list = static_cast<records::SelectionList&>(window);
    EXPECT_EQ(list.Grid1().rows(), 11);
    const auto [x, y] = list.Grid1().cell_origin(2, 1);
    driver.double_click(list.Grid1(), x + 10, y + 10);
  });
  records::SearchRecords(*form, true, true);
  EXPECT_EQ(form->Fendrix1(0).input(), "2");
  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "VIA GIUSEPPE MAZZINI");
  EXPECT_EQ(form->Fendrix1(2).valdecod(), provaglio);
  EXPECT_EQ(trimmed(form->User()->caption()), "demo");

  // Cut: Cancel keeps the street, OK deletes it at once; the form stays.
  expect_box("Confermi cancellazione strada codice = 2 ?", MsgAnswer::cancel);
  form->SubCut();
  EXPECT_EQ(rows("select count(*) from ana__str where stcodic = 2;"), std::vector<std::string>{"1"});
  expect_box("Confermi cancellazione strada codice = 2 ?", MsgAnswer::ok);
  form->SubCut();
  EXPECT_EQ(rows("select count(*) from ana__str where stcodic = 2;"), std::vector<std::string>{"0"});
  EXPECT_EQ(rows("select count(*) from ana__str;"), std::vector<std::string>{"11"});
  EXPECT_EQ(trimmed(form->Fendrix1(1).text()), "VIA GIUSEPPE MAZZINI");
}

}  // namespace
}  // namespace tavrel::forms
