// The detail grids on the recording double: the link with its master-field
// markers, the detail select of a grid's editors, and the fill: rows through
// the editors, the totals row of sum and last-value columns, an empty
// result, and a grid filled from the current result without a select.
#include "app/records/detail_grids.h"

#include "app/records/open_form.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"

namespace tavrel::records::testing {
namespace {

class DetailGridsTest : public LoadedRuleTest {
 protected:
  std::vector<InputField*> editors() const { return form->Fendrix2(); }
  std::vector<std::string> row(int r) const {
    std::vector<std::string> cells;
    for (int c = 0; c < grid().cols(); ++c) cells.push_back(grid().cell(r, c));
    return cells;
  }
};

TEST_F(DetailGridsTest, LinkMarkersTakeTheMastersInput) {
  form->Fendrix1(rules::kCode).set_valore(FormValue::real(1234));
  form->Fendrix1(rules::kName).set_input("A'B #0");
  const struct {
    const char* tag;
    const char* link;
  } cases[] = {
      {"mov__dco.dcposiz=#0 ", "mov__dco.dcposiz= 1234 "},
      // A marker is "#" and two characters: a one-digit index takes its blank.
      {"rig.id=#5 And rig.cod=#0 ", "rig.id= 418 And rig.cod= 1234 "},
      // A text that is no number is a literal; its marker is never read.
      {"rig.descr=#1 ", "rig.descr= 'A''B #0' "},
      {"rig.cod=#27", "rig.cod= '' "},  // no such master field
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(detail_link_text(c.tag, form->Fendrix1()), c.link) << c.tag;
}

TEST_F(DetailGridsTest, DetailSelects) {
  const std::string columns = "Select all MRS__RIG.MRDECOR,MRS__RIG.MRPERCE,MRS__RIG.MRIDPRO from MRS__RIG";
  EXPECT_EQ(detail_select("mrs__rig.imrsid=#5 ", editors(), form->Fendrix1()),
            columns + " where mrs__rig.imrsid= 418  order by MRS__RIG.MRDECOR asc for extract;");
  EXPECT_EQ(detail_select("", editors(), form->Fendrix1()),
            columns + " order by MRS__RIG.MRDECOR asc for extract;");

  // Two tables, a descending column, and an unbound editor that reads nothing.
  form->Fendrix2(rules::kPercent).set_nome("PERC");
  form->Fendrix2(rules::kTierId).set_nome("ALTRA.ID");
  form->Fendrix2(rules::kTierId).set_ordinamento("D");
  EXPECT_EQ(detail_select("", editors(), form->Fendrix1()),
            "Select all MRS__RIG.MRDECOR,ALTRA.ID from MRS__RIG,ALTRA order by MRS__RIG.MRDECOR asc,ALTRA.ID desc "
            "for extract;");
}

TEST_F(DetailGridsTest, RowsGoThroughTheEditorsAndTotalsFollow) {
  const std::string tiers = detail_select(grid().tag(), editors(), form->Fendrix1());
  api.select(tiers,
             {{ScriptedItem::integer(30), real_item(10.5), ScriptedItem::integer(7)},
              {ScriptedItem::integer(60), real_item(2), ScriptedItem::integer(8)},
              {ScriptedItem::integer(90), ScriptedItem::null_item(), ScriptedItem::integer(9)}},
             3);
  LoadDetailGrids(*form, false, false);
  EXPECT_EQ(engine_statements(api), std::vector<std::string>{tiers});
  ASSERT_EQ(grid().rows(), 5);
  EXPECT_EQ(row(1), (std::vector<std::string>{"30", "10,50", "7"}));
  EXPECT_EQ(row(3), (std::vector<std::string>{"90", "", "9"}));
  EXPECT_EQ(row(4), (std::vector<std::string>{"Totali", "12,50", ""}));
  EXPECT_EQ(control.Tipo, 0);
  EXPECT_TRUE(state.DetailLookupsOn);
}

TEST_F(DetailGridsTest, LastValueColumnsAndEmptyResults) {
  form->Fendrix2(rules::kPercent).set_tag("=Percentuale");
  const std::string tiers = detail_select(grid().tag(), editors(), form->Fendrix1());
  api.select(tiers,
             {{ScriptedItem::integer(30), real_item(3), ScriptedItem::integer(7)},
              {ScriptedItem::integer(60), real_item(5), ScriptedItem::integer(8)},
              {ScriptedItem::integer(90), real_item(0), ScriptedItem::integer(9)}},
             3);
  LoadDetailGrids(*form, false, false);
  ASSERT_EQ(grid().rows(), 5);
  EXPECT_EQ(row(4), (std::vector<std::string>{"Totali", "5,00", ""}));

  // No rows: the empty first row stays, no totals.
  ClearForm(*form);
  form->Fendrix1(rules::kId).set_valore(FormValue::real(418));
  api.select(tiers, {}, 3);
  LoadDetailGrids(*form, false, false);
  EXPECT_EQ(grid().rows(), 2);
  EXPECT_EQ(row(1), (std::vector<std::string>{"", "", ""}));
}

// A coded column shows code and description; its first copy pair fills the
// target cell only where that cell is empty.
TEST_F(DetailGridsTest, CodedColumnsAreDecoded) {
  InputField& days = form->Fendrix2(rules::kDays);
  days.set_codice("CODVO.CODICE");
  days.set_decodifica("CODVO.DESCRI,CODVO.ALIQ");
  days.set_default_text("1,2|");
  const std::string tiers = detail_select(grid().tag(), editors(), form->Fendrix1());
  api.select(tiers,
             {{ScriptedItem::integer(30), real_item(1.5), ScriptedItem::integer(7)},
              {ScriptedItem::integer(60), ScriptedItem::null_item(), ScriptedItem::integer(8)}},
             3);
  for (const char* code : {"30", "60"}) {
    api.select(std::string("Select CODVO.DESCRI,CODVO.ALIQ from CODVO where CODVO.CODICE = ") + code + " for extract;",
               {{ScriptedItem::text(std::string("VOCE ") + code), real_item(4)}}, 2);
  }
  LoadDetailGrids(*form, false, false);
  EXPECT_EQ(engine_statements(api).size(), 3u);
  EXPECT_EQ(row(1), (std::vector<std::string>{"30 VOCE 30  ", "1,50", "7"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"60 VOCE 60  ", "4,00", "8"}));
  EXPECT_TRUE(state.DetailLookupsOn);
}

TEST_F(DetailGridsTest, TheCurrentResultFillsTheGridWithoutASelect) {
  const std::string result = "Select all x for extract;";
  api.select(result, {{ScriptedItem::integer(15), real_item(1), ScriptedItem::integer(3)}}, 3);
  control.Tipo = 1;
  control.TestoDal = result;
  control.Send();
  control.ExecR();
  api.executed.clear();
  LoadDetailGrids(*form, true, true);
  EXPECT_TRUE(engine_statements(api).empty());
  EXPECT_EQ(row(1), (std::vector<std::string>{"15", "1,00", "3"}));
  EXPECT_EQ(control.Tipo, 0);
}

}  // namespace
}  // namespace tavrel::records::testing
