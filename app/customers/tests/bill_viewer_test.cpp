// The bill detail viewer on the recording double: its definition against
// the schema, what each mode sends and shows (the bill's lines with their
// totals, the movements of a bill or of a customer, a procedure's result
// rows), the Print key, a later activation that fills the grid anew, and
// the grid copy.
#include "app/customers/bill_viewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/database/schema_scripts.h"
#include "app/forms/testing/definition_schema.h"
#include "app/forms/testing/recording_bars.h"
#include "app/records/record_messages.h"
#include "app/records/tests/detail_forms.h"
#include "app/testing/records_fixture.h"
#include "platform/forms/keys.h"

namespace tavrel::customers {
namespace {

using records::testing::real_item;
using records::testing::ScriptedItem;
using records::testing::Texts;
using tavrel::master_data::toolbar_item::kPrint;
using ViewerRow = std::vector<std::string>;

// Programs are compared as whole texts, so the two spaces after where belong to the expectation.
// script_bill_search builds this same text for 812, and the two must change together.
constexpr const char* kBillSearch =
    "Select All TESTBOLL.BLIDPRO,User,DatAgg from TESTBOLL where  TESTBOLL.BLIDPRO = 812 for extract;";
// The order of the selected columns is the order of the grid's columns: BLCODVO fills Voce
// Bolletta, BLQTAVO the quantity, and so on to BLARROT, which is shown as Imp.Unitario.
constexpr const char* kBillLines =
    "Select all MOV__BOL.BLCODVO,MOV__BOL.BLQTAVO,MOV__BOL.BLIMPVO,MOV__BOL.BLCODIV,MOV__BOL.BLIVAVO,"
    "MOV__BOL.BLARROT from MOV__BOL where mov__bol.blidpro= 812  for extract;";
// A lookup turns a code into a cell text: the code, a space, then each looked-up column followed
// by two spaces. Code 10 with Acqua potabile and MC gives "10 Acqua potabile  MC  ".
constexpr const char* kItem10 = "Select CODVO.DESCRI,CODVO.UNIMIS from CODVO where CODVO.CODICE = 10 for extract;";
constexpr const char* kItem20 = "Select CODVO.DESCRI,CODVO.UNIMIS from CODVO where CODVO.CODICE = 20 for extract;";
constexpr const char* kVat4 = "Select TABIVA.DESCRI,TABIVA.RAGGRU from TABIVA where TABIVA.CODICE = 4 for extract;";
// The front of the movements query. Each case adds its own link condition and kNewestFirst; since
// the link ends with a space and kNewestFirst starts with one, two spaces stand before order by.
constexpr const char* kMovementColumns =
    "Select all MOV__CNT.CTCAUCO,MOV__CNT.CTIMPORTO,MOV__CNT.CTDATDO,MOV__CNT.CTDATRE,MOV__CNT.CTIDPRO,"
    "MOV__CNT.CTBLPRO,MOV__CNT.CTCODOP from MOV__CNT where ";
constexpr const char* kNewestFirst = " order by MOV__CNT.CTDATDO desc for extract;";

ScriptedItem date_item(const char* text) { return ScriptedItem::text(text); }

// The tests script the double's answers before calling open(), because open() runs the application
// until it is idle, and by then the viewer has sent its programs and filled its grid.
class BillViewerTest : public records::testing::RecordsTest {
 protected:
  // Opens a viewer as the customer form's openers do.
  std::shared_ptr<BillViewer> open(std::int16_t mode, bool sincro, double id) {
    // The mode has to be in the shared state before the viewer is made.
    // ALaterActivationFillsTheGridAnew changes it afterwards, and the first viewer goes on sending
    // its own mode's programs.
    state.BolletteMode = mode;
    auto viewer = make_bill_viewer(app, state, services);
    viewer->set_caption("Movimenti contabili");
    viewer->Sincro = sincro;
    // Field 0 holds the id that the search condition names, so it must be set before the
    // application runs. With Sincro false, as for a procedure's result, no search is sent and the
    // id is left at 0.
    viewer->Fendrix1(0).set_valore(records::testing::FormValue::real(id));
    app.run_until_idle();
    return viewer;
  }
  static ViewerRow row(const BillViewer& viewer, int r) {
    ViewerRow cells;
    const auto& grid = viewer.Grid1(0);
    for (int c = 0; c < grid.cols(); ++c) cells.push_back(grid.cell(r, c));
    return cells;
  }
  // The id is cut to an integer before it becomes text, because std::to_string of a double would
  // give 812.000000 and the text would no longer match the one sent.
  void script_bill_search(double id) {
    api.select("Select All TESTBOLL.BLIDPRO,User,DatAgg from TESTBOLL where  TESTBOLL.BLIDPRO = " +
                   std::to_string(int(id)) + " for extract;",
               {{ScriptedItem::integer(int(id)), ScriptedItem::text("op1"), date_item("01/03/2026")}}, 3);
  }
  void script_lookups() {
    api.select(kItem10, {{ScriptedItem::text("Acqua potabile"), ScriptedItem::text("MC")}}, 2);
    // An empty second column still gets its two trailing spaces, so this item shows as Quota fissa
    // followed by four.
    api.select(kItem20, {{ScriptedItem::text("Quota fissa"), ScriptedItem::text("")}}, 2);
    api.select(kVat4,
               {{ScriptedItem::text("Iva 10%"), ScriptedItem::text("A")}}, 2);
  }
  // Two lines whose sums are easy to follow: 12.5 + 0 = 12.5, 18.75 + 30 = 48.75 and 1.88 + 3 =
  // 4.88. The last column, 1.5 and 30, is not summed.
  void script_bill_lines() {
    script_bill_search(812);
    api.select(kBillLines,
               {{ScriptedItem::integer(10), real_item(12.5), real_item(18.75), ScriptedItem::integer(4),
                 real_item(1.88), real_item(1.5)},
                {ScriptedItem::integer(20), real_item(0), real_item(30), ScriptedItem::integer(4), real_item(3),
                 real_item(30)}},
               6);
    script_lookups();
  }

  tavrel::master_data::testing::RecordingBars bars;
  CustomerServices services{bars, {}, {}};
};

TEST_F(BillViewerTest, DefinitionBindsOnlySchemaColumns) {
  const auto& definition = records::data_form_definition(bill_viewer_definition(), state.field_state);
  EXPECT_EQ(master_data::schema_problems(definition, master_data::schema_columns(schema::work_area_script())),
            std::vector<std::string>{});
}

TEST_F(BillViewerTest, BillLinesWithTotalsAndThePrintKey) {
  script_bill_lines();
  auto viewer = open(bollette_mode::kBillLines, true, 812);
  // The lookups run line by line after the bill's lines: item 10 and VAT 4 for the first, then
  // only item 20 for the second, whose VAT code 4 is known by then.
  EXPECT_EQ(programs(), (Texts{kBillSearch, kBillLines, kItem10, kVat4, kItem20}));
  EXPECT_EQ(viewer->caption(), "Movimenti contabili");
  EXPECT_EQ(viewer->bounds().width, 13650);
  EXPECT_EQ(viewer->bounds().height, 4530);
  EXPECT_EQ(row(*viewer, 0), (ViewerRow{"Voce Bolletta", "Q.t\xE0", "Importo", "Cod.Iva", "Iva", "Imp.Unitario"}));
  EXPECT_EQ(row(*viewer, 1),
            (ViewerRow{"10 Acqua potabile  MC  ", "12,50", "18,75", "4 Iva 10%  A  ", "1,88", "1,500000"}));
  // Row 3 follows the two lines. Code columns and the unit price have no sum and stay empty.
  EXPECT_EQ(row(*viewer, 3), (ViewerRow{"Totali", "12,50", "48,75", "", "4,88", ""}));
  EXPECT_EQ(viewer->Grid1(0).rows(), 4);

  const auto& print = bars.buttons.at(kPrint);
  EXPECT_TRUE(print.visible);
  EXPECT_TRUE(print.enabled);
  EXPECT_EQ(print.image, 4);
  EXPECT_EQ(print.tooltip, "Stampa documento");

  // The print is of the bill row selected in the customer form, and the
  // viewer closes after it; without a customer form there is none to print.
  viewer->SubPrint();
  app.run_until_idle();
  EXPECT_FALSE(viewer->loaded());
  EXPECT_TRUE(driver.starter.started.empty());
}

TEST_F(BillViewerTest, MovementsOfABillOrOfACustomer) {
  const struct {
    std::int16_t mode;
    double id;
    const char* search;
    const char* link;
  } cases[] = {
      {bollette_mode::kBillMovements, 812,
       "Select All TESTBOLL.BLIDPRO,User,DatAgg from TESTBOLL where  TESTBOLL.BLIDPRO = 812 for extract;",
       "mov__cnt.ctblpro= 812 "},
      {bollette_mode::kCustomerMovements, 40,
       "Select All ana__ute.iuteid,User,DatAgg from ana__ute where  ana__ute.iuteid = 40 for extract;",
       "mov__cnt.ctidute= 40 "},
  };
  // The mode decides both the table searched and the column that links the movements: a bill is
  // found in TESTBOLL and linked by ctblpro, a customer in ana__ute and linked by ctidute.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    forget_programs();
    const std::string movements = std::string(kMovementColumns) + c.link + kNewestFirst;
    api.select(c.search, {{ScriptedItem::integer(int(c.id)), ScriptedItem::text("op1"), date_item("01/03/2026")}},
               3);
    api.select(movements,
               {{ScriptedItem::integer(3), real_item(-48.75), date_item("15/04/2026"), date_item("16/04/2026"),
                 ScriptedItem::integer(77), ScriptedItem::integer(812), ScriptedItem::integer(2)}},
               7);
    api.select("Select CAUCON.DESCRIZIONE from CAUCON where CAUCON.CODICE = 3 for extract;",
               {{ScriptedItem::text("Incasso")}}, 1);
    api.select("Select Operatori.DESCRI from Operatori where Operatori.CODICE = 2 for extract;",
               {{ScriptedItem::text("Rossi")}}, 1);
    auto viewer = open(c.mode, true, c.id);
    // The lookups follow; the second case finds their descriptions known already.
    const Texts sent = programs();
    // Stops the test here if fewer than two programs were sent, as the slice below would run past
    // the end.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(Texts(sent.begin(), sent.begin() + 2), (Texts{c.search, movements}));
    EXPECT_EQ(row(*viewer, 0),
              (ViewerRow{"Causale", "Importo", "Data", "Data Reg", "Progressivo", "Id Bolletta", "Codice Operatore"}));
    // No column is summed: no totals row.
    EXPECT_EQ(row(*viewer, 1),
              (ViewerRow{"3 Incasso  ", "-48,75", "15/04/2026", "16/04/2026", "77", "812", "2 Rossi  "}));
    EXPECT_EQ(viewer->Grid1(0).rows(), 2);
    EXPECT_EQ(viewer->Grid1(0).col_width(0), 4120);
    EXPECT_EQ(bars.buttons.count(kPrint), 0u);
    viewer->SubPrint();  // prints nothing, says nothing
    EXPECT_TRUE(viewer->loaded());
    viewer->unload();
  }
}

// Each activation searches again by field 0 alone and shows the rows once,
// whatever the grid's editors kept from the last fill.
TEST_F(BillViewerTest, ALaterActivationFillsTheGridAnew) {
  script_bill_lines();
  auto viewer = open(bollette_mode::kBillLines, true, 812);
  state.BolletteMode = bollette_mode::kBillMovements;
  auto other = make_bill_viewer(app, state, services);
  app.run_until_idle();
  forget_programs();
  app.show(*viewer);
  app.run_until_idle();
  EXPECT_EQ(programs()[0], kBillSearch);
  EXPECT_EQ(programs()[1], kBillLines);
  // Heading, two lines and totals: rows left over from the first fill would make this larger than
  // 4.
  EXPECT_EQ(viewer->Grid1(0).rows(), 4);
  EXPECT_EQ(row(*viewer, 3), (ViewerRow{"Totali", "12,50", "48,75", "", "4,88", ""}));
}

TEST_F(BillViewerTest, ProcedureResultFromTheCurrentResult) {
  // The request mask has run a procedure whose eight columns are the current result.
  api.select("execute procedure Riepilogo;",
             {{ScriptedItem::integer(10), real_item(120), real_item(180), ScriptedItem::integer(4), real_item(18),
               ScriptedItem::integer(2026), ScriptedItem::integer(3), ScriptedItem::null_item()}},
             8);
  // These steps make the procedure's rows the control's current result. They must be complete
  // before the viewer opens, because with Sincro false it sends no search and reads what is there.
  control.Tipo = 1;
  control.TestoDal = "execute procedure Riepilogo;";
  control.Send();
  control.ExecR();
  // Here the item lookup asks for a third column, VOCEBILA. Its value 5 is what column 7 shows, as
  // the procedure's own eighth column is null.
  api.select("Select CODVO.DESCRI,CODVO.UNIMIS,CODVO.VOCEBILA from CODVO where CODVO.CODICE = 10 for extract;",
             {{ScriptedItem::text("Acqua potabile"), ScriptedItem::text("MC"), ScriptedItem::integer(5)}}, 3);
  api.select("Select TABIVA.DESCRI,TABIVA.RAGGRU from TABIVA where TABIVA.CODICE = 4 for extract;",
             {{ScriptedItem::text("Iva 10%"), ScriptedItem::text("A")}}, 2);
  api.select("Select PERIO.DESCRI from PERIO where PERIO.CODICE = 3 for extract;",
             {{ScriptedItem::text("Marzo")}}, 1);
  api.select("Select TIPO.DESCRI from TIPO where TIPO.CODICE = 5 for extract;",
             {{ScriptedItem::text("Ricavi acqua")}}, 1);
  forget_programs();
  auto viewer = open(bollette_mode::kProcedureResult, false, 0);
  // Only lookups are sent, in the order of the grid columns they fill: 0, 3, 6, and last 7, which
  // has to wait for the item's VOCEBILA.
  EXPECT_EQ(programs(),
            (Texts{"Select CODVO.DESCRI,CODVO.UNIMIS,CODVO.VOCEBILA from CODVO where CODVO.CODICE = 10 for extract;",
                   "Select TABIVA.DESCRI,TABIVA.RAGGRU from TABIVA where TABIVA.CODICE = 4 for extract;",
                   "Select PERIO.DESCRI from PERIO where PERIO.CODICE = 3 for extract;",
                   "Select TIPO.DESCRI from TIPO where TIPO.CODICE = 5 for extract;"}));
  EXPECT_EQ(row(*viewer, 0), (ViewerRow{"Voce Bolletta", "Q.t\xE0", "Importo", "Cod.Iva", "Iva", "Anno",
                                        "Codice Periodo", "Cod. Ragg. Contabile"}));
  // Column 7 takes the item's accounting grouping from the item's lookup.
  EXPECT_EQ(row(*viewer, 1), (ViewerRow{"10 Acqua potabile  MC  ", "120,00", "180,00", "4 Iva 10%  A  ", "18,00",
                                        "2026", "3 Marzo  ", "5 Ricavi acqua  "}));
  // A single row still gets a totals row. Year and period are numbers too, but they are not
  // summed.
  EXPECT_EQ(row(*viewer, 2), (ViewerRow{"Totali", "120,00", "180,00", "", "18,00", "", "", ""}));
  EXPECT_EQ(bars.buttons.count(kPrint), 0u);
}

TEST_F(BillViewerTest, CtrlWithAKeyCopiesTheWholeGrid) {
  script_bill_lines();
  auto viewer = open(bollette_mode::kBillLines, true, 812);
  auto& grid = viewer->Grid1(0);
  app.clipboard().set_text("before");
  int key = brenvox::forms::vk::kControl;
  grid.on_key_down(key, brenvox::forms::kCtrlMask);  // Ctrl alone copies nothing
  EXPECT_EQ(app.clipboard().get_text().value_or(""), "before");
  key = 'C';
  grid.on_key_down(key, brenvox::forms::kCtrlMask);
  // Each cell is followed by a tab, the last one included, and each row by a line feed. The two
  // tabs before the end of the totals row come from its empty last cell.
  EXPECT_EQ(app.clipboard().get_text().value_or(""),
            "Voce Bolletta\tQ.t\xE0\tImporto\tCod.Iva\tIva\tImp.Unitario\t\n"
            "10 Acqua potabile  MC  \t12,50\t18,75\t4 Iva 10%  A  \t1,88\t1,500000\t\n"
            "20 Quota fissa    \t0,00\t30,00\t4 Iva 10%  A  \t3,00\t30,000000\t\n"
            "Totali\t12,50\t48,75\t\t4,88\t\t\n");
}

}  // namespace
}  // namespace tavrel::customers
