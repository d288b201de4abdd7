// Detail-row editing on the recording double: the insert and update a row's
// editors build (blank editors left out or set to null, the key column as
// the condition), the refusals of a row without key or values, the editor
// line shown, filled and hidden, and the save: question, statement run at
// once, reload; Cancel leaves the line shown.
#include "app/records/detail_rows.h"

#include "app/records/detail_grids.h"
#include "app/records/open_form.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

class DetailRowsTest : public LoadedRuleTest {
 protected:
  void SetUp() override {
    LoadedRuleTest::SetUp();
    // Two tiers on show.
    grid().set_cell(1, 0, "30");
    grid().set_cell(1, 1, "10,50");
    grid().set_cell(1, 2, "7");
    grid().add_item("60\t2,00\t8");
    grid().set_row(2);
  }
  InputField& editor(int column) const { return form->Fendrix2(column); }
  void type_row(const char* days, const char* percent, const char* id) {
    editor(rules::kDays).set_input(days);
    editor(rules::kPercent).set_input(percent);
    editor(rules::kTierId).set_input(id);
  }
};

TEST_F(DetailRowsTest, RowStatements) {
  const struct {
    const char* days;
    const char* percent;
    const char* id;
    bool new_row;
    const char* statement;
  } cases[] = {
      {"30", "1,5", "", true, "Insert mrs__rig (imrsid,MRDECOR ,MRPERCE ) Values ( 418 , 30, 1.5);"},
      {"30", "0", "7", true, "Insert mrs__rig (imrsid,MRDECOR ,MRIDPRO ) Values ( 418 , 30, 7);"},
      {"30", "1,5", "7", false,
       "Update mrs__rig Set MRDECOR = 30,MRPERCE = 1.5,MRIDPRO = 7 where mrs__rig.imrsid= 418  and MRIDPRO = 7;"},
      {"", "1,5", "7", false,
       "Update mrs__rig Set MRDECOR =null,MRPERCE = 1.5,MRIDPRO = 7 where mrs__rig.imrsid= 418  and MRIDPRO = 7;"},
  };
  for (const auto& c : cases) {
    type_row(c.days, c.percent, c.id);
    const DetailRowStatement row = build_detail_row_statement(*form, 0, c.new_row);
    EXPECT_EQ(row.text, c.statement) << c.days << "|" << c.percent << "|" << c.id;
    EXPECT_EQ(row.refusal, "");
  }
}

TEST_F(DetailRowsTest, RowsWithoutKeyOrValuesAreRefused) {
  // A blank key column finds no row.
  type_row("30", "1,5", "");
  EXPECT_EQ(build_detail_row_statement(*form, 0, false).refusal, kNoRowKey);
  // Every editor empty.
  type_row("", "", "");
  EXPECT_EQ(build_detail_row_statement(*form, 0, true).refusal, kEmptyRow);
  EXPECT_EQ(build_detail_row_statement(*form, 0, false).refusal, kEmptyRow);
  // A grid without key column.
  type_row("30", "1,5", "7");
  state.DetailKeyColumns[0] = -1;
  EXPECT_EQ(build_detail_row_statement(*form, 0, false).refusal, kNoRowKey);
  expect_box(kNoRowKey);
  SaveGridRow(*form, 0, false);
  EXPECT_TRUE(engine_statements(api).empty());
}

TEST_F(DetailRowsTest, TheEditorLineShowsTheCurrentRow) {
  EditGridRow(*form, 0, false, true);
  EXPECT_EQ(editor(rules::kDays).valore(), FormValue::real(60));
  EXPECT_EQ(editor(rules::kPercent).valore(), FormValue::real(2));
  EXPECT_EQ(editor(rules::kTierId).valore(), FormValue::real(8));
  EXPECT_EQ(state.EditingGrid, 0);
  EXPECT_TRUE(state.GridEditorsShown[0]);
  // Below the last row, side by side from the grid's left edge.
  const int top = 3000 + 3 * forms::kGridRowHeight + 15;
  EXPECT_EQ(editor(rules::kDays).bounds().top, top);
  EXPECT_EQ(editor(rules::kDays).bounds().left, 1);
  EXPECT_EQ(editor(rules::kPercent).bounds().left, 1 + grid().col_width(0) + 1);
  for (InputField* e : form->Fendrix2()) EXPECT_TRUE(e->visible());

  HideGridEditors(*form, 0);
  EXPECT_EQ(state.EditingGrid, -1);
  EXPECT_FALSE(state.GridEditorsShown[0]);
  for (InputField* e : form->Fendrix2()) EXPECT_FALSE(e->visible());

  // A new row shows an empty line; filling without showing leaves it hidden.
  EditGridRow(*form, 0, true, true);
  EXPECT_EQ(editor(rules::kDays).input(), "");
  EditGridRow(*form, 0, false, false);
  EXPECT_EQ(editor(rules::kDays).valore(), FormValue::real(60));
  EXPECT_FALSE(editor(rules::kDays).visible());
  // A grid without key column shows an empty line for a change too.
  state.DetailKeyColumns[0] = -1;
  EditGridRow(*form, 0, false, true);
  EXPECT_EQ(editor(rules::kDays).input(), "");
}

// Columns out of the grid's view lose their editor; the others are packed
// from the grid's left edge, over the bottom strip of a grid the rows fill.
TEST_F(DetailRowsTest, ALaidOutLineFollowsTheColumnsInView) {
  EditGridRow(*form, 0, true, true);
  const forms::Rect narrow{0, 3000, 1500, 600};
  grid().move(narrow);
  PlaceGridEditors(*form, 0);
  EXPECT_TRUE(editor(rules::kDays).visible());
  EXPECT_TRUE(editor(rules::kPercent).visible());
  EXPECT_FALSE(editor(rules::kTierId).visible());
  EXPECT_EQ(editor(rules::kPercent).bounds().left, 1 + grid().col_width(0) + 1);
  EXPECT_EQ(editor(rules::kPercent).bounds().top, 3000 + 600 - forms::kGridRowHeight);  // the rows fill it

  // Scrolled sideways by one column: the first column's editor goes, the
  // second's stands at the grid's left edge.
  grid().set_left_col(1);
  PlaceGridEditors(*form, 0);
  EXPECT_FALSE(editor(rules::kDays).visible());
  EXPECT_TRUE(editor(rules::kPercent).visible());
  EXPECT_EQ(editor(rules::kPercent).bounds().left, 1);
}

TEST_F(DetailRowsTest, SavingARowRunsItAndReloads) {
  EditGridRow(*form, 0, false, true);
  editor(rules::kPercent).set_input("2,5");
  const std::string update =
      "Update mrs__rig Set MRDECOR = 60,MRPERCE = 2.5,MRIDPRO = 8 where mrs__rig.imrsid= 418  and MRIDPRO = 8;";

  expect_box("Aggiorno Scaglioni ?", brenvox::MsgAnswer::cancel);
  SaveGridRow(*form, 0, false);
  EXPECT_TRUE(engine_statements(api).empty());
  EXPECT_TRUE(editor(rules::kDays).visible());

  // OK: the row is written, then the record is reloaded by its key, which
  // reloads the grid and puts the line away.
  const std::string reload =
      "Select All MOV__MRS.MRCODMO,MOV__MRS.MRDESCR,MOV__MRS.MRDATIN,MOV__MRS.MRDATFI,MOV__MRS.IMRSID,User,DatAgg "
      "from MOV__MRS where  MOV__MRS.IMRSID = 418 for extract;";
  api.select(reload,
             {{ScriptedItem::integer(3), ScriptedItem::text("MORA"), date_item(2011, 2, 1), date_item(2029, 12, 31),
               ScriptedItem::integer(418), ScriptedItem::text("op1"), date_item(2026, 12, 16)}},
             7);
  const std::string tiers = detail_select(grid().tag(), form->Fendrix2(), form->Fendrix1());
  api.select(tiers, {{ScriptedItem::integer(60), real_item(2.5), ScriptedItem::integer(8)}}, 3);
  expect_box("Aggiorno Scaglioni ?");
  SaveGridRow(*form, 0, false);
  EXPECT_EQ(engine_statements(api), (std::vector<std::string>{update, reload, tiers}));
  EXPECT_EQ(grid().cell(1, 1), "2,50");
  EXPECT_EQ(state.EditingGrid, -1);
  EXPECT_FALSE(editor(rules::kDays).visible());
  EXPECT_EQ(state.RecordMode, 1);
}

}  // namespace
}  // namespace tavrel::records::testing
