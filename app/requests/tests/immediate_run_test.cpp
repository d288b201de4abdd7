// The jobs run at once on the recording double: the result window each
// summary opens (caption and column titles), a failed run that opens
// nothing, the jobs on a customer form that has gone, and the formal
// notices counted, confirmed and handed to the document printing.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/customers/bill_viewer.h"
#include "app/records/tests/detail_forms.h"
#include "app/printing/arrears_notice_run.h"
#include "app/requests/tests/request_mask_fixture.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::requests {
namespace {

using printing::ArrearsNoticeRun;

using brenvox::corvinde::testing::ScriptedItem;
using brenvox::corvinde::testing::ScriptedProgram;
using records::testing::real_item;
using testing::RequestMaskTest;
using testing::Texts;
using Row = std::vector<std::string>;

// Payments summary for period 3 of 2026: fields 0 and 1 give the first two arguments, and the
// filters left alone go out as nothing, '' or 0. The double is given its answer under this text,
// so the mask has to build it character for character.
constexpr const char* kPaymentsCall = "Ricincas(3,2026,,,'',0,'','','');";
// The same date stands twice although the tests type it only in field 10: field 12, left empty,
// takes it over during the run.
constexpr const char* kNoticeCount = "$cursor=ContDiff(,,,,'16122026','16122026');";
// "Con Mora" ticked, as the mask opens.
constexpr const char* kNoticeSelection = "$cursor=ExtDiff(,,,,'16122026',$true,'16122026');";

// The width is passed separately because a result without rows still has columns: rows_of({}, 6)
// is an empty result six columns wide.
ScriptedProgram rows_of(std::vector<std::vector<ScriptedItem>> rows, std::int32_t cols) {
  ScriptedProgram program;
  program.cursor = std::move(rows);
  program.cursor_cols = cols;
  return program;
}

// The tests share one course: open the mask, type its fields, script the answer to the expected
// statement, call SubPrint and let the application run until idle. Only then are the window, the
// programs sent and the state of the mask looked at.
class ImmediateRunTest : public RequestMaskTest {
 protected:
  // Puts the texts straight into the fields by index, in the order given, without keystrokes or a
  // change of focus.
  void type(MaskSel& mask, std::initializer_list<std::pair<int, const char*>> texts) {
    for (const auto& [field, text] : texts) mask.Fendrix1(field).set_input(text);
  }
  // Null when no form of that name is open or it is of another type, which is how a test sees that
  // a run opened nothing.
  customers::BillViewer* result_window() {
    return dynamic_cast<customers::BillViewer*>(app.find_form(customers::kBillViewerName));
  }
  // Row 0 of the grid holds the titles. Untitled columns are kept as empty texts, so a title in
  // the wrong column fails the comparison.
  static Row titles(const customers::BillViewer& viewer) {
    Row cells;
    const auto& grid = viewer.Grid1(0);
    for (int c = 0; c < grid.cols(); ++c) cells.push_back(grid.cell(0, c));
    return cells;
  }
  // Code 17 with the request date typed and the least date left empty.
  MaskSel& notices_job() {
    MaskSel& mask = open_job(17, false);
    // Field 0 becomes the first event, 15 and 14 the protocol number and date, and 18, 16 and 17
    // the charge's item, period and year. These reach the printing in the handed run and leave
    // both statements unchanged: event 5 appears in neither.
    type(mask, {{10, "16122026"}, {0, "5"}, {15, "77"}, {14, "16122026"}, {18, "90"}, {16, "6"}, {17, "2026"}});
    // Opening the mask may send programs of its own; dropping them leaves only those of the run to
    // compare.
    forget_programs();
    return mask;
  }
};

// Each result is scripted without rows, so the titles and the caption are shown not to depend on
// any data.
TEST_F(ImmediateRunTest, EachSummaryOpensAResultWindowWithItsTitlesAndCaption) {
  struct Case {
    int code;
    std::string call;
    std::string caption;
    Row titles;
  };
  const std::vector<Case> cases{
      {0, "Richiesta(3,2026,,,'',,0,'','','');", "Riepilogo Fatturazione Marzo 2026",
       {"Voce Bolletta", "Q.t\xE0", "Importo", "Cod.Iva", "Iva", "", "Codice Periodo", "Cod. Ragg. Contabile"}},
      {1, kPaymentsCall, "Riepilogo Incassi Marzo 2026",
       {"Periodo", "Anno", "Importo", "Incassato", "Fatturato", "Credito", "Codice Periodo",
        "Cod. Ragg. Contabile"}},
      {2, "Ricext(3,2026,,,'',,0,'','','');", "Riepilogo per Competenza Marzo 2026",
       {"Voce Bolletta", "Q.t\xE0", "Importo", "Cod.Iva", "Iva", "", "Codice Periodo", "Cod. Ragg. Contabile"}},
      {3, "CreditoAData('31122026',7);", "Raggruppamento fatturato/incassi a data Incasso sportello",
       {"Periodo", "Anno", "Importo", "Incassato", "Fatturato", "Credito", "Codice Periodo",
        "Cod. Ragg. Contabile"}},
      {30, "$cursor=REventi(3,8,,,'','');", "Riepilogo Eventi Marzo Chiusura",
       {"Evento", "Numero", "Durata Media", "", "", "", "Codice Periodo", "Cod. Ragg. Contabile"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code);
    MaskSel& mask = open_job(c.code, false);
    type(mask, {{0, "3"}, {1, "2026"}});
    // Code 3 works from a date and a choice: its call carries '31122026' and 7 but no period or
    // year, so the two typed above are emptied again.
    if (c.code == 3) type(mask, {{0, ""}, {1, ""}, {12, "31122026"}, {22, "7"}});
    // For code 30 fields 0 and 6 hold two events, giving REventi(3,8,...); the year typed above
    // does not enter the call.
    if (c.code == 30) type(mask, {{6, "8"}});
    // The captions use the decoded text beside a code, not the code: period 3 reads "Marzo". The
    // three texts are set by hand for every case, and each caption takes the ones it needs.
    mask.Fendrix1(0).set_valdecod("Marzo");
    mask.Fendrix1(6).set_valdecod("Chiusura");
    mask.Fendrix1(22).set_valdecod("Incasso sportello");
    api.on(c.call, rows_of({}, 6));
    forget_programs();
    mask.SubPrint();
    app.run_until_idle();
    // Stops here if nothing was sent, since front() on an empty list is undefined.
    ASSERT_FALSE(programs().empty());
    EXPECT_EQ(programs().front(), c.call);
    customers::BillViewer* window = result_window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->Sincro);
    EXPECT_EQ(window->caption(), c.caption);
    EXPECT_EQ(titles(*window), c.titles);
    EXPECT_TRUE(mask.loaded()) << "the mask stays open";
    // A window left open could be found by name in the next case and pass for that case's own
    // result.
    app.unload(*window);
    app.unload(mask);
    app.run_until_idle();
  }
}

TEST_F(ImmediateRunTest, TheResultWindowShowsTheRowsTheProcedureLeft) {
  MaskSel& mask = open_job(1, false);
  type(mask, {{0, "3"}, {1, "2026"}});
  api.on(kPaymentsCall,
         rows_of({{ScriptedItem::integer(3), ScriptedItem::integer(2026), real_item(10),
                   real_item(90), real_item(100), real_item(0)}},
                 6));
  // The result carries only the period's number; this lookup supplies the name that makes 3 read
  // "3 Marzo" in the first column.
  api.select("Select PERIO.DESCRI from PERIO where PERIO.CODICE = 3 for extract;", {texts({"Marzo"})}, 1);
  // The collected column keeps the designed VAT code lookup, which finds nothing.
  api.select("Select TABIVA.DESCRI,TABIVA.RAGGRU from TABIVA where TABIVA.CODICE = 90.00 for extract;", {}, 2);
  mask.SubPrint();
  app.run_until_idle();
  customers::BillViewer* window = result_window();
  ASSERT_NE(window, nullptr);
  const auto& grid = window->Grid1(0);
  ASSERT_EQ(grid.rows(), 3) << "titles, the row, the totals";
  EXPECT_EQ(grid.cell(1, 0), "3 Marzo  ");
  EXPECT_EQ(grid.cell(1, 1), "2026") << "a year, without a thousands point";
  EXPECT_TRUE(grid.cell(1, 3).starts_with("90,00 ")) << grid.cell(1, 3);
  // Row 2 is the totals row: with a single data row, the sum of column 4 is that row's own 100.
  EXPECT_EQ(grid.cell(2, 4), "100,00") << "a summed column";
}

TEST_F(ImmediateRunTest, AFailedRunIsShownAndOpensNoWindow) {
  MaskSel& mask = open_job(1, false);
  type(mask, {{0, "3"}, {1, "2026"}});
  ScriptedProgram failing;
  failing.fails = true;
  api.on(kPaymentsCall, failing);
  brenvox::forms::ExpectedBox error;
  error.text = "Divide by zero";
  // The expected text need only occur somewhere in the message shown.
  error.text_within = true;
  driver.boxes.expect(error);
  mask.SubPrint();
  app.run_until_idle();
  EXPECT_EQ(result_window(), nullptr);
  EXPECT_TRUE(mask.loaded());
}

TEST_F(ImmediateRunTest, AJobOnACustomerFormThatHasGoneSendsNothingAndKeepsTheMask) {
  for (int code : {7, 8, 18}) {
    SCOPED_TRACE(code);
    MaskSel& mask = open_job(code, false);
    // Cleared after the mask has opened, so the form is missing only when the run looks for it.
    state.OpenCustomerForm = nullptr;
    forget_programs();
    expect_message("La scheda utente \xE8 stata chiusa: riaprirla sull'utente e ripetere l'elaborazione.");
    mask.SubPrint();
    app.run_until_idle();
    // The check comes before any statement is sent, so a refused job leaves no partial work
    // behind.
    EXPECT_TRUE(programs().empty());
    EXPECT_TRUE(mask.loaded());
  }
}

TEST_F(ImmediateRunTest, FormalNoticesAreCountedConfirmedAndHandedOver) {
  std::optional<ArrearsNoticeRun> handed;
  std::int16_t tipo_while_printing = -1;
  services.arrears_notices = [&](const ArrearsNoticeRun& run) {
    handed = run;
    // Read inside the handler because the value is back to interactive once SubPrint has returned.
    tipo_while_printing = state.Corvinde1->Tipo;
  };
  MaskSel& mask = notices_job();
  mask.List1().person_tick(0);  // no PDF: the notices go to the export file
  api.on(kNoticeCount, rows_of({{ScriptedItem::integer(3)}}, 1));
  brenvox::forms::ExpectedBox question;
  question.text = "Verranno preparate 3 diffide. Continuo ? ";
  question.buttons = brenvox::MsgButtons::ok_cancel;
  // The box has to be announced before SubPrint, which asks the question in the course of the run.
  driver.boxes.expect(question);
  mask.SubPrint();
  app.run_until_idle();
  // The least date takes the request date, in both statements and on the mask.
  EXPECT_EQ(programs(), (Texts{kNoticeCount}));
  EXPECT_EQ(mask.Fendrix1(12).input(), "16122026");
  ASSERT_TRUE(handed.has_value());
  // The selection is handed over as text and not run by the mask: the count was the only program
  // sent.
  EXPECT_EQ(handed->statement, kNoticeSelection);
  EXPECT_EQ(handed->request_date, "16122026");
  EXPECT_EQ(handed->first_event, 5);
  EXPECT_EQ(handed->second_event, 0) << "an empty second event is 0";
  EXPECT_EQ(handed->protocol_number, mask.Fendrix1(15).text());
  EXPECT_EQ(handed->protocol_date, mask.Fendrix1(14).text());
  EXPECT_EQ(handed->charge_item, mask.Fendrix1(18).text());
  EXPECT_EQ(handed->charge_period, mask.Fendrix1(16).text());
  EXPECT_EQ(handed->charge_year, "2026");
  EXPECT_FALSE(handed->pdf);
  // The print reads its many rows without asking; the mask, open again,
  // asks as any form does.
  EXPECT_EQ(tipo_while_printing, brenvox::corvinde::tipo::kBatch);
  EXPECT_EQ(state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
  EXPECT_TRUE(mask.loaded());
}

// Two conditions must both hold before the printing is called: the user confirms, and the count is
// above zero. Each case breaks one of them.
TEST_F(ImmediateRunTest, NoNoticesAreHandedOverWithoutAConfirmedNumber) {
  int handed = 0;
  services.arrears_notices = [&handed](const ArrearsNoticeRun&) { ++handed; };
  struct Case {
    const char* what;
    ScriptedProgram count;
    std::string question;
    brenvox::MsgAnswer answer;
  };
  // Confirming is not enough when the count is 0 or its row is absent. In the last case the number
  // is empty text, hence the two blanks in the question.
  const std::vector<Case> cases{
      {"cancelled", rows_of({{ScriptedItem::integer(3)}}, 1), "Verranno preparate 3 diffide. Continuo ? ",
       brenvox::MsgAnswer::cancel},
      {"none to prepare", rows_of({{ScriptedItem::integer(0)}}, 1), "Verranno preparate 0 diffide. Continuo ? ",
       brenvox::MsgAnswer::ok},
      {"no count row", rows_of({}, 1), "Verranno preparate  diffide. Continuo ? ", brenvox::MsgAnswer::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaskSel& mask = notices_job();
    api.on(kNoticeCount, c.count);
    brenvox::forms::ExpectedBox question;
    question.text = c.question;
    question.answer = c.answer;
    driver.boxes.expect(question);
    mask.SubPrint();
    app.run_until_idle();
    // The counter is not reset between cases, so it must still be 0 after each of them.
    EXPECT_EQ(handed, 0);
  }
}

}  // namespace
}  // namespace tavrel::requests
