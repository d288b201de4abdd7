// Record loading: values into the master fields by kind, read-only marks
// back after a new record, mirror fields, the who-and-when labels, alarm
// lines and the form's own after-load step.
#include "app/records/load_record.h"

#include "app/records/open_form.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

// Bound fields 0, 1, 3 and 5; field 2 mirrors field 0 ("0"), field 4 the
// later field 5 ("5,2|8,3|").
constexpr const char* kLoadCustomersForm = R"(form Utenti mdi_child
tag "0|#0|"
control label User
control label datagg
control rich_text_box RichTextBox1
  visible no
control input_field Fendrix1 0
  nome "UTE.CODICE"
  perc_stat 10
control input_field Fendrix1 1
  nome "UTE.NOME"
  perc_stat 11
control input_field Fendrix1 2
  nome "MATOLD"
  default "0"
control input_field Fendrix1 3
  nome "UTE.NOTA"
  perc_stat 9
control input_field Fendrix1 4
  nome "COPIA"
  default "5,2|8,3|"
control input_field Fendrix1 5
  nome "UTE.ALTRO"
  perc_stat 12
)";

// Counts the after-load calls, so a test can tell whether LoadRecord ran the form's own step.
class Customers : public DataForm {
 public:
  using DataForm::DataForm;
  void after_load() override { ++recalculations; }
  int recalculations = 0;
};

class LoadRecordTest : public RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    // Built by hand because make_form creates a plain DataForm, which has no counter to read.
    definitions.push_back(std::make_unique<forms::FormDefinition>(
        forms::FormDefinition::parse(kLoadCustomersForm, "test.form", data_form_kinds(state.field_state))));
    form = app.create<Customers>(*definitions.back(), state);
    OpenForm(*form, false, "");
    app.run_until_idle();
  }
  // Writes from column 1 on, since the result table counts from 1. Columns beyond the given values
  // are not touched.
  void row(int r, std::vector<FormValue> values) {
    for (std::size_t c = 0; c < values.size(); ++c) state.ResultRows.at(r, int(c) + 1) = values[c];
  }
  std::shared_ptr<Customers> form;
};

TEST_F(LoadRecordTest, FieldsTakeTheRowByKind) {
  // Columns go to the bound fields in index order: 1 to 4 fill fields 0, 1, 3 and 5. The mirror
  // fields 2 and 4 take no column, so the user name is column 5 and the save time column 6.
  row(1, {FormValue::long_integer(3), FormValue::text("007"), FormValue::text("$MOROSO"), FormValue::integer(5),
          FormValue::text("op2"), *FormValue::date({2026, 12, 1, 9, 30, 0})});
  LoadRecord(*form, 1, false, true);
  // Numbers arrive as integers and are held as reals, while the text "007" stays text and so keeps
  // its zeros.
  EXPECT_EQ(form->Fendrix1(0).valore(), FormValue::real(3));
  EXPECT_EQ(form->Fendrix1(1).valore(), FormValue::text("007"));
  EXPECT_EQ(form->Fendrix1(5).valore(), FormValue::real(5));
  // Read-only again after a new record; other marks stay.
  EXPECT_EQ(form->Fendrix1(0).perc_stat(), 100);
  // The tens mark moves to the hundreds and the units digit survives: 11 becomes 101, as 10
  // becomes 100.
  EXPECT_EQ(form->Fendrix1(1).perc_stat(), 101);
  EXPECT_EQ(form->Fendrix1(3).perc_stat(), 9);
  EXPECT_EQ(form->Fendrix1(5).perc_stat(), 12);
  EXPECT_EQ(form->User()->caption(), "op2");
  EXPECT_EQ(form->datagg()->caption(), "01/12/2026 09:30:00");
  // Mirrors: field 0 already holds the new value, field 5 still the old one.
  EXPECT_EQ(form->Fendrix1(2).valore(), FormValue::real(3));
  // Field 4 is filled before its source, field 5, which was still blank at that moment.
  EXPECT_TRUE(brenvox::controls::is_blank_value(form->Fendrix1(4).valore()));
  // The leading "$" turns a value into an alarm line. It is dropped from the text, and the hidden
  // box is shown.
  EXPECT_EQ(form->RichTextBox1()->text(), "Attenzione ! MOROSO\n");
  EXPECT_TRUE(form->RichTextBox1()->visible());
  EXPECT_EQ(form->recalculations, 1);

  // This load must follow the first one: field 4 now picks up the 5 that row 1 left in field 5,
  // not the 6 of this row.
  row(2, {FormValue::long_integer(4), FormValue::text("B"), FormValue::text("$X"), FormValue::integer(6),
          FormValue::text("op3"), FormValue::null()});
  LoadRecord(*form, 2, false, false);
  EXPECT_EQ(form->Fendrix1(4).valore(), FormValue::real(5));
  EXPECT_EQ(form->RichTextBox1()->text(), "Attenzione ! MOROSO\n");  // no alert, no line
  EXPECT_EQ(form->datagg()->caption(), "");
}

// The third argument marks a batch load, for which after_load is not called.
TEST_F(LoadRecordTest, BatchLoadsSkipTheRecalculation) {
  row(1, {FormValue::long_integer(3)});
  LoadRecord(*form, 1, true, false);
  EXPECT_EQ(form->recalculations, 0);
}

TEST_F(LoadRecordTest, AFormWithoutBoundFieldsReadsWhoAndWhenFirst) {
  // FILTRO names no table column, so the field is unbound and uses up no result column. The user
  // name and the date therefore start at column 1.
  auto bare = make_form("form Nudo mdi_child\ntag \"0|#0|\"\ncontrol label User\ncontrol label datagg\n"
                        "control input_field Fendrix1 0\n  nome \"FILTRO\"\n");
  row(1, {FormValue::text("op9"), *FormValue::date({2026, 1, 2})});
  LoadRecord(*bare, 1, false, false);
  EXPECT_EQ(bare->User()->caption(), "op9");
  EXPECT_EQ(bare->datagg()->caption(), "02/01/2026");
}

}  // namespace
}  // namespace tavrel::records::testing
