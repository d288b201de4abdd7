// Values from the real engine and a demo site keep their kinds on the way
// to the forms: a customer's start date is a date and his credit a number,
// a bill's amounts are numbers, and a detail grid's totals row adds the
// amounts of its rows (as texts such as "12.0" they would read the Italian
// way as 120).
#include "app/records/checked_statement.h"
#include "app/records/detail_grids.h"
#include "app/records/open_form.h"
#include "app/records/tests/detail_forms.h"
#include "app/records/tests/engine_program_test.h"

namespace tavrel::records::testing {
namespace {

using brenvox::controls::DateParts;
using brenvox::controls::ValueKind;

class ValueKindsOnTheEngine : public EngineProgramTest {
 protected:
  // The first row of a selection; no values when it finds none.
  std::vector<FormValue> first_row(const std::string& selection) {
    control.Tipo = 1;
    control.TestoDal = selection;
    std::vector<FormValue> values;
    if (control.Send() == 0 && control.ExecR() > 0) {
      for (std::int32_t c = 1; c <= control.Colonne; ++c) values.push_back(control.Dati(1, c));
    }
    control.Tipo = 0;
    return values;
  }
};

TEST_F(ValueKindsOnTheEngine, CustomersAndBillsReadAsDatesAndNumbers) {
  // The first demo customer started on 01/01/2008 + 97 days.
  const auto customer = first_row(
      "Select All ana__ute.utposiz,ana__ute.utdatin,ana__ute.utcredit,ana__ute.utcateg from ana__ute "
      "where ana__ute.utposiz = 10001 for extract;");
  ASSERT_EQ(customer.size(), 4u);
  EXPECT_EQ(customer[0], FormValue::long_integer(10001));
  ASSERT_EQ(customer[1].kind(), ValueKind::Date) << brenvox::controls::display_text(customer[1]);
  EXPECT_EQ(customer[1].as_date_parts(), (DateParts{2008, 4, 7}));
  EXPECT_TRUE(customer[2].is_number()) << brenvox::controls::display_text(customer[2]);
  EXPECT_EQ(brenvox::controls::to_number(customer[2]), 0.0);
  EXPECT_EQ(customer[3], FormValue::integer(1));

  // Amounts in cents, counted by the engine, against the amounts themselves.
  const auto bill = first_row(
      "Select All testboll.bltotbo,testboll.blpagato,testboll.bldatsc,integer(testboll.bltotbo * 100) "
      "from testboll where testboll.blposiz = 10001 and testboll.bltotbo <> 0 order by testboll.blidpro asc "
      "for extract;");
  ASSERT_EQ(bill.size(), 4u);
  ASSERT_TRUE(bill[0].is_number()) << brenvox::controls::display_text(bill[0]);
  ASSERT_TRUE(bill[3].is_number()) << brenvox::controls::display_text(bill[3]);
  EXPECT_DOUBLE_EQ(bill[0].as_double() * 100, bill[3].as_long());
  EXPECT_TRUE(bill[1].is_number() || bill[1].is_empty()) << brenvox::controls::display_text(bill[1]);
  EXPECT_EQ(bill[2].kind(), ValueKind::Date) << brenvox::controls::display_text(bill[2]);
}

TEST_F(ValueKindsOnTheEngine, ADetailGridTotalsItsAmounts) {
  ASSERT_TRUE(run_checked_together(control, {"insert into mrs__rig (imrsid, mrdecor, mrperce) values (9418, 30, 10.50);",
                                             "insert into mrs__rig (imrsid, mrdecor, mrperce) values (9418, 60, 2.00);",
                                             "insert into mrs__rig (imrsid, mrdecor, mrperce) values (9418, 90, 12.00);"}));
  auto form = open_form(kRulesForm);
  form->Fendrix1(rules::kId).set_valore(FormValue::real(9418));
  LoadDetailGrids(*form, false, false);
  const brenvox::forms::Grid& grid = form->Grid1(0);
  ASSERT_EQ(grid.rows(), 5);
  const char* expected[4][2] = {{"30", "10,50"}, {"60", "2,00"}, {"90", "12,00"}, {"Totali", "24,50"}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(grid.cell(r + 1, 0), expected[r][0]) << "row " << r + 1;
    EXPECT_EQ(grid.cell(r + 1, 1), expected[r][1]) << "row " << r + 1;
  }
}

}  // namespace
}  // namespace tavrel::records::testing
