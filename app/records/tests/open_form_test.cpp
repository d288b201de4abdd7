// Form activation and clearing on headless data forms: the module state
// OpenForm leaves, the read-only marks it and ClearForm move, the detail
// grids' headers and row-key columns, the sort string.
#include "app/records/open_form.h"

#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

// A master field with PercStat 100 and one grid of four columns: a row
// identifier (101), a sum column, a last-value column and a second row key.
constexpr const char* kOrdersForm = R"(form Ordini mdi_child
tag "1,4,|#0|#1,#2,#3"
control input_field Fendrix1 0
  nome "ORD.CODICE"
  perc_stat 100
control input_field Fendrix1 1
  nome "ORD.DATAIN"
control input_field Fendrix1 2
  nome "ORD.DATAFI"
control input_field Fendrix1 3
  nome "DATAOP"
control input_field Fendrix2 0
  nome "RIG.ID"
  tag "Id"
  perc_stat 101
  bounds 0 0 600 285
control input_field Fendrix2 1
  nome "RIG.IMPORTO"
  tag "+Importo"
  bounds 0 0 1500 285
control input_field Fendrix2 2
  nome "RIG.SALDO"
  tag "=Saldo"
  ordinamento "D"
  bounds 0 0 1200 285
control input_field Fendrix2 3
  nome "RIG.RIGA"
  tag "Riga"
  perc_stat 1
  bounds 0 0 700 285
control grid Grid1 0
  tag "rig.codice=#0 "
  rows 2
)";

// GoogleTest builds a new fixture for each test, so operator code, record mode and grid state set
// in one test do not reach the next.
class OpenFormTest : public RecordsTest {};

TEST_F(OpenFormTest, ModuleStateBeforeAnyFormIsOpened) {
  const ModuleState fresh;
  EXPECT_EQ(fresh.RecordMode, record_mode::kNone);
  EXPECT_EQ(fresh.GridCount, 0);
  // Grid indexes start at 0, so -1 stands for no grid being edited.
  EXPECT_EQ(fresh.EditingGrid, -1);
  EXPECT_TRUE(fresh.ValidityPresent);
  EXPECT_TRUE(fresh.DetailLookupsOn);
  EXPECT_FALSE(fresh.ResultRows.dimensioned());
}

TEST_F(OpenFormTest, ParsesTheTagIntoTheModuleState) {
  auto form = make_form(kStreetsForm);
  OpenForm(*form, false, "");
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, form.get());
  EXPECT_EQ(state.GridCount, 0);
  EXPECT_EQ(state.KeyFields, (std::array<std::int16_t, 4>{0, -1, -1, -1}));
  EXPECT_EQ(state.ValidityFields, (std::array<std::int16_t, 3>{0, 0, 0}));
  // The tag ends after its key part, so this flag goes from its initial true to false. The zeros
  // above cannot show that by themselves, because 0 is also a field index.
  EXPECT_FALSE(state.ValidityPresent);
  EXPECT_EQ(state.RecordMode, record_mode::kLoaded);  // a new form starts at 1
  EXPECT_TRUE(form->visible());
}

TEST_F(OpenFormTest, LaysOutTheDetailGrid) {
  // Operator codes 0 and 1 would lift the read-only marks on opening, as the operator test below
  // shows.
  state.OperatorCode = 5;
  auto form = make_form(kOrdersForm);
  OpenForm(*form, false, "");
  EXPECT_EQ(state.GridCount, 1);
  EXPECT_EQ(state.GridColumnCount[0], 4);
  EXPECT_TRUE(state.ValidityPresent);
  EXPECT_EQ(state.ValidityFields, (std::array<std::int16_t, 3>{1, 2, 3}));
  // Row-key columns 0 and 3: 0 + 100 x (3 + 1).
  EXPECT_EQ(state.DetailKeyColumns[0], 400);
  forms::Grid& grid = form->Grid1(0);
  ASSERT_EQ(grid.cols(), 4);
  EXPECT_EQ(grid.cell(0, 0), "Id");
  EXPECT_EQ(grid.cell(0, 1), "Importo");
  EXPECT_EQ(grid.cell(0, 2), "Saldo");
  // The "+" of a sum column is cut from the heading and aligns the column right. The "=" is cut as
  // well, but that column stays left-aligned.
  EXPECT_EQ(grid.col_alignment(1), forms::Alignment::right);
  EXPECT_EQ(grid.col_alignment(2), forms::Alignment::left);
  EXPECT_EQ(grid.col_width(1), 1500);
  // Opening without clearing leaves the current row on the heading, whereas a clear moves it to
  // row 1.
  EXPECT_EQ(grid.row(), 0);
}

TEST_F(OpenFormTest, ReadOnlyFieldsFollowTheOperatorAndTheRecordMode) {
  // The expected marks: for operators 0 and 1 opening takes the hundreds off, 100 to 0 and 101 to
  // 1, and clearing finds nothing left to move. For operator 2 opening keeps them and clearing
  // moves them to the tens, 100 to 10 and 101 to 11, which makes the fields writable for a new
  // record.
  struct Case {
    std::int16_t operator_code;
    int after_open, after_clear, detail_after_clear;
  };
  for (const Case c : {Case{0, 0, 0, 1}, Case{1, 0, 0, 1}, Case{2, 100, 10, 11}}) {
    SCOPED_TRACE(c.operator_code);
    state.OperatorCode = c.operator_code;
    // A new form in each round, because opening and clearing change the marks held in the fields.
    auto form = make_form(kOrdersForm);
    OpenForm(*form, false, "");
    OpenForm(*form, false, "");  // activating again changes nothing
    EXPECT_EQ(form->Fendrix1(0).perc_stat(), c.after_open);
    ClearForm(*form);
    EXPECT_EQ(form->Fendrix1(0).perc_stat(), c.after_clear);
    EXPECT_EQ(form->Fendrix2(0).perc_stat(), c.detail_after_clear);
    // A cleared row-key column is still one.
    OpenForm(*form, false, "");
    // The remainder is the first row-key column: 400 % 100 gives column 0, whose mark is now 1 or
    // 11 instead of 101.
    EXPECT_EQ(state.DetailKeyColumns[0] % 100, 0);
    app.unload(*form);
  }
}

TEST_F(OpenFormTest, SortStringReachesOnlyTheFieldsItCovers) {
  auto form = make_form(kOrdersForm);
  OpenForm(*form, false, "CD");
  EXPECT_EQ(form->Fendrix1(0).ordinamento(), "C");
  EXPECT_EQ(form->Fendrix1(1).ordinamento(), "D");
  EXPECT_EQ(form->Fendrix1(2).ordinamento(), "");
  // The string ended before the detail columns, so this one keeps the "D" of its definition.
  EXPECT_EQ(form->Fendrix2(2).ordinamento(), "D");
  // Four master letters, then the detail columns.
  OpenForm(*form, false, "    CC ");
  // A blank is a letter like the others and overwrites: field 0 loses the "C" of the first call
  // and detail column 2 its "D". The seven characters cover four master fields and three columns,
  // so column 3 is not reached.
  EXPECT_EQ(form->Fendrix1(0).ordinamento(), " ");
  EXPECT_EQ(form->Fendrix2(0).ordinamento(), "C");
  EXPECT_EQ(form->Fendrix2(1).ordinamento(), "C");
  EXPECT_EQ(form->Fendrix2(2).ordinamento(), " ");
  EXPECT_EQ(form->Fendrix2(3).ordinamento(), "");
}

TEST_F(OpenFormTest, ClearEmptiesFieldsAndGridsIntoNewRecordMode) {
  auto form = make_form(kOrdersForm);
  OpenForm(*form, false, "");
  // Being mandatory belongs to the field and not to the record, so it has to outlast the clear.
  form->Fendrix1(1).set_obbligatorio(true);
  form->Fendrix1(1).set_valore(FormValue::text("ABC"));
  form->Fendrix1(1).set_valdecod("descr");
  form->Fendrix2(1).set_valore(FormValue::real(3));
  forms::Grid& grid = form->Grid1(0);
  grid.set_rows(5);
  grid.set_cell(1, 0, "x");
  grid.set_cell(1, 3, "y");
  state.SelectedRowId = 42;
  // The second argument asks for a clear, which also switches both the module state and the form
  // to new-record mode.
  OpenForm(*form, true, "");
  EXPECT_EQ(state.RecordMode, record_mode::kNew);
  EXPECT_EQ(form->record_mode(), record_mode::kNew);
  EXPECT_TRUE(brenvox::controls::is_blank_value(form->Fendrix1(1).valore()));
  EXPECT_EQ(form->Fendrix1(1).input(), "");
  EXPECT_EQ(form->Fendrix1(1).valdecod(), "");
  EXPECT_TRUE(form->Fendrix1(1).obbligatorio());
  EXPECT_TRUE(brenvox::controls::is_blank_value(form->Fendrix2(1).valore()));
  // Back from five rows to the two of the definition: the heading, whose titles stay, and one
  // empty row.
  EXPECT_EQ(grid.rows(), 2);
  EXPECT_EQ(grid.cell(1, 0), "");
  EXPECT_EQ(grid.cell(1, 3), "");
  EXPECT_EQ(grid.cell(0, 1), "Importo");
  EXPECT_EQ(grid.row(), 1);
  EXPECT_EQ(state.SelectedRowId, 0);
}

TEST_F(OpenFormTest, ClearOnAFormWithoutGridsLeavesDetailFieldsAlone) {
  auto form = make_form(kOrdersForm);
  // The tag is replaced before OpenForm, which is where it is read. The form still has its grid
  // and detail fields, but a count of -1 makes ClearForm pass them by.
  form->set_tag("-1|#0|");
  OpenForm(*form, false, "");
  EXPECT_EQ(state.GridCount, -1);
  form->Fendrix2(1).set_valore(FormValue::real(3));
  ClearForm(*form);
  EXPECT_EQ(form->Fendrix2(1).valore(), FormValue::real(3));
}

// One module state serves all open forms, so it has to be refilled whenever another form becomes
// active.
TEST_F(OpenFormTest, ActivationDescribesTheActiveForm) {
  auto streets = make_form(kStreetsForm);
  auto orders = make_form(kOrdersForm);
  OpenForm(*streets, false, "");
  app.run_until_idle();
  OpenForm(*orders, true, "");
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, orders.get());
  EXPECT_EQ(state.GridCount, 1);
  app.choose_window(*streets);
  app.run_until_idle();
  EXPECT_EQ(state.ActiveDataForm, streets.get());
  EXPECT_EQ(state.GridCount, 0);
  // The mode comes back from the streets form itself. The orders form had left the shared state in
  // new-record mode.
  EXPECT_EQ(state.RecordMode, record_mode::kLoaded);
  app.unload(*streets);
  // The local pointer still holds the unloaded form, so the comparison is against a live address.
  EXPECT_NE(state.ActiveDataForm, streets.get());
}

}  // namespace
}  // namespace tavrel::records::testing
