// What a search does with the rows it finds, on the recording double: one
// row is loaded, several go to the pick list (capacity, titles, decoded
// codes, a pick, no pick), delete mode asks before it deletes, and a list
// copy loads its own rows after a newer search.
#include "app/records/open_form.h"
#include "app/records/search_records.h"
#include "app/records/selection_list.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

const std::string kByName = std::string(kStreetsSelection) + " ANA__STR.STDESCR LIKE 'VIA%' for extract;";
constexpr const char* kTownLookup =
    "Select ANA__COM.CODESCR,ana__com.co__cap from ANA__COM where ANA__COM.COCODIC = '058091' for extract;";

std::vector<ScriptedItem> street(int code, std::string name, const char* town = "") {
  return {ScriptedItem::integer(code), ScriptedItem::text(std::move(name)), ScriptedItem::text(town),
          ScriptedItem::text("00100"),  ScriptedItem::text("S"),            ScriptedItem::text("op1"),
          ScriptedItem::text("16/12/2026")};
}

std::vector<std::vector<ScriptedItem>> streets(int count, const char* town = "") {
  std::vector<std::vector<ScriptedItem>> rows;
  for (int r = 1; r <= count; ++r) rows.push_back(street(r, "VIA " + std::to_string(r), town));
  return rows;
}

class PickListTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    form = open_form(kStreetsForm);
    api.select(kTownLookup, {texts({"ROMA", "00199"})}, 2);
  }
  void search_by_name() {
    form->Fendrix1(1).set_valore(FormValue::text("VIA%"));
    forget_programs();
    SearchRecords(*form, true, true);
  }
  // The pick list's grid as the person sees it when it opens, and the row
  // the person double-clicks (0 for none: the window is closed).
  void pick(int row) {
    driver.on_modal("Selezione", [this, row](forms::Form& window) {
      auto& list = static_cast<SelectionList&>(window);
      seen_rows = list.Grid1().rows();
      seen_header = list.Grid1().cell(0, 1);
      seen_cell = list.Grid1().cell(1, 2);
      caption = list.caption();
      if (row == 0) {
        driver.close(list);
      } else {
        const auto [x, y] = list.Grid1().cell_origin(row, 1);
        driver.double_click(list.Grid1(), x + 10, y + 10);
      }
    });
  }

  std::shared_ptr<DataForm> form;
  int seen_rows = 0;
  std::string seen_header, seen_cell, caption;
};

TEST_F(PickListTest, OneRowIsLoadedWithItsDescriptions) {
  api.select(kByName, {street(7, "VIA ROMA", "058091")}, 7);
  search_by_name();
  EXPECT_EQ(programs(), (Texts{kByName, kTownLookup}));
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(7));
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA ROMA"));
  EXPECT_EQ(form->Fendrix1(2).valdecod(), "ROMA  ");
  EXPECT_EQ(form->Fendrix1(3).valore(), FormValue::text("00100"));  // a filled field keeps its value
  EXPECT_EQ(form->User()->caption(), "op1");
  EXPECT_EQ(form->datagg()->caption(), "16/12/2026");
  EXPECT_EQ(state.ResultRows.at(1, 1), FormValue::long_integer(7));
  EXPECT_EQ(form->record_mode(), record_mode::kLoaded);
}

TEST_F(PickListTest, SeveralRowsArePickedFromTheList) {
  api.select(kByName, streets(3, "058091"), 7);
  expect_box("Selezionati 3 records. Continuo ?", MsgAnswer::yes);
  pick(3);
  search_by_name();
  EXPECT_EQ(caption, "Selezione Strade");
  EXPECT_EQ(seen_rows, 4);
  EXPECT_EQ(seen_header, "Descrizione");
  // The coded column shows code and description.
  EXPECT_EQ(seen_cell, "058091 ROMA  ");
  EXPECT_EQ(state.PickedRow, 3);
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(3));
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA 3"));
  // One lookup for the three rows: the query control caches it.
  EXPECT_EQ(programs(), (Texts{kByName, kTownLookup}));
}

// The keyboard alone: Enter takes the current row.
TEST_F(PickListTest, EnterPicksTheCurrentRow) {
  api.select(kByName, streets(3, "058091"), 7);
  expect_box("Selezionati 3 records. Continuo ?", MsgAnswer::yes);
  driver.on_modal("Selezione", [this](forms::Form& window) {
    auto& list = static_cast<SelectionList&>(window);
    driver.click(list.Grid1());
    list.Grid1().set_row(2);
    driver.press(forms::vk::kReturn);
  });
  search_by_name();
  EXPECT_EQ(state.PickedRow, 2);
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA 2"));
}

TEST_F(PickListTest, ClosingTheListLoadsNothing) {
  api.select(kByName, streets(3), 7);
  expect_box("Selezionati 3 records. Continuo ?", MsgAnswer::yes);
  pick(0);
  search_by_name();
  EXPECT_EQ(state.PickedRow, -1);
  // The fields were cleared after the rows were decoded.
  EXPECT_TRUE(brenvox::controls::is_blank_value(form->Fendrix1(0).valore()));
  EXPECT_EQ(form->record_mode(), record_mode::kLoaded);
}

TEST_F(PickListTest, TheListHoldsAtMostTheCapacity) {
  state.ResultRows.dimension(50);
  api.select(kByName, streets(120), 7);
  expect_box("Selezionati 120 records. Continuo ?", MsgAnswer::yes);
  pick(50);
  search_by_name();
  EXPECT_EQ(seen_rows, 51);
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA 50"));
}

TEST_F(PickListTest, SortedColumnTitlesShowTheirDirection) {
  form->Fendrix1(1).set_ordinamento("C");
  const std::string sorted = std::string(kByName).replace(kByName.find(" for extract;"), 0, " order by ANA__STR.STDESCR asc");
  api.select(sorted, streets(2), 7);
  expect_box("Selezionati 2 records. Continuo ?", MsgAnswer::yes);
  pick(0);
  search_by_name();
  EXPECT_EQ(seen_header, "Descrizione <");
}

TEST_F(PickListTest, DeleteModeAsksAfterShowingTheRows) {
  constexpr const char* kDelete =
      "delete ANA__STR where  ANA__STR.STDESCR LIKE 'VIA%';";
  for (MsgAnswer answer : {MsgAnswer::cancel, MsgAnswer::ok}) {
    api.select(kByName, streets(5), 7);
    expect_box("Selezionati 5 records. Continuo ?", MsgAnswer::yes);
    pick(2);
    expect_box("Eliminare  5 elementi ?", answer);
    state.RecordMode = record_mode::kDeleteBySearch;
    search_by_name();
    EXPECT_EQ(driver.boxes.shown.back().default_button, 1);  // Cancel
    // Nothing is loaded in delete mode; the delete runs at once.
    EXPECT_TRUE(brenvox::controls::is_blank_value(form->Fendrix1(0).valore()));
    EXPECT_EQ(programs(), answer == MsgAnswer::ok ? (Texts{kByName, kDelete}) : Texts{kByName});
    EXPECT_EQ(state.RecordMode, record_mode::kLoaded);
  }
}

TEST_F(PickListTest, AListCopyKeepsItsOwnRows) {
  api.select(kByName, streets(3), 7);
  expect_box("Selezionati 3 records. Continuo ?", MsgAnswer::yes);
  driver.on_modal("Selezione", [this](forms::Form& window) {
    auto& list = static_cast<SelectionList&>(window);
    list.Toolbar1().click_button(list.Toolbar1().find("Copia"));
    driver.close(list);
  });
  search_by_name();
  auto* copy = dynamic_cast<ListCopy*>(app.find_form("CopiaSelez"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->caption(), "Selezione Strade");
  EXPECT_EQ(copy->Grid1().rows(), 4);
  EXPECT_EQ(copy->Grid1().cell(2, 1), "VIA 2");

  // A newer search fills the result table with other rows.
  std::vector<std::vector<ScriptedItem>> others;
  for (int r = 1; r <= 3; ++r) others.push_back(street(100 + r, "VIALE " + std::to_string(r)));
  api.select(kByName, others, 7);
  expect_box("Selezionati 3 records. Continuo ?", MsgAnswer::yes);
  pick(0);
  search_by_name();

  // The copy's "Copia" puts the current cell on the clipboard.
  copy->Grid1().set_row(2);
  copy->Grid1().set_col(1);
  copy->Toolbar1().click_button(1);
  EXPECT_EQ(driver.clipboard.get_text(), "VIA 2");

  const auto [x, y] = copy->Grid1().cell_origin(2, 1);
  driver.double_click(copy->Grid1(), x + 10, y + 10);
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(2));
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("VIA 2"));
  EXPECT_EQ(form->record_mode(), record_mode::kLoaded);

  // With another data form active the copy loads nothing.
  auto other = make_form("form Altro mdi_child\ntag \"0|#0|\"\ncontrol input_field Fendrix1 0\n  nome \"ALT.CODICE\"\n");
  OpenForm(*other, true, "");
  app.run_until_idle();
  ASSERT_EQ(state.ActiveDataForm, other.get());
  const auto [x3, y3] = copy->Grid1().cell_origin(3, 1);
  driver.double_click(copy->Grid1(), x3 + 10, y3 + 10);
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(2));
  EXPECT_TRUE(brenvox::controls::is_blank_value(other->Fendrix1(0).valore()));
}

TEST_F(PickListTest, CtrlWithAKeyCopiesTheWholeGrid) {
  api.select(kByName, streets(2), 7);
  expect_box("Selezionati 2 records. Continuo ?", MsgAnswer::yes);
  driver.on_modal("Selezione", [this](forms::Form& window) {
    auto& list = static_cast<SelectionList&>(window);
    driver.click(list.Grid1());
    driver.press('C', forms::kCtrlMask);
    driver.close(list);
  });
  search_by_name();
  const auto text = driver.clipboard.get_text();
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("VIA 2\t"), std::string::npos);
}

}  // namespace
}  // namespace tavrel::records::testing
