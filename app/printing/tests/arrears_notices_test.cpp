// The formal notices on the recording double: the database steps of one
// notice as the texts sent, TIuteId's answer taken only as a list of ids;
// the export file's records, as they are, with and without the interest;
// the print's statement table going on on a further page, and the work
// areas' reduced notice and signature block.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/printing/arrears_notice_batch.h"
#include "app/printing/arrears_notices.h"
#include "app/testing/records_fixture.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;
using brenvox::corvinde::testing::ScriptedProgram;
using records::testing::MsgAnswer;
using records::testing::ScriptedItem;
using records::testing::Texts;

// These texts are the keys the scripted answers are found by and also what programs() is compared
// with, so they have to match the sent texts character by character.
constexpr const char* kSelection = "$cursor=ExtDiff(,,2,,'16122026',$true,'16122026');";
constexpr const char* kVersions =
    "declare varchar liuteid; TIuteId(,,950001) returning liuteid; select iuteid, liuteid from ana__ute where "
    "iuteid == 950001;";
constexpr const char* kItem = "select import,iva,flagag from codvo where codice==12;";
constexpr const char* kStatement = "$cursor=CalcEstr(950001,,'16122026',$false,0,0,$true);";
constexpr const char* kFirstEvent = "insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (95001,'16122026',3,4);";
constexpr const char* kSecondEvent = "insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (95001,'16122026',3,5);";
// The item's amount is scripted as "5,50" and has to arrive here as the number 5.5; the VAT 20 and
// the type 'A' are passed on as they are.
constexpr const char* kCharge =
    "insert mov__ror (morute,morper,morann,morcod,morimp,moriva,mortip,morqta) values (950001,3,2026,12,5.5,20,'A',1);";
// The two ids are the list that TIuteId answers, so one notice flags every version of the
// customer.
constexpr const char* kFlag = "update ana__ute set utflpres='E' where iuteid in (950001,950002);";

std::vector<ScriptedItem> texts(std::initializer_list<const char*> values) {
  std::vector<ScriptedItem> row;
  for (const char* v : values) row.push_back(ScriptedItem::text(v));
  return row;
}

// The column count is given apart from the rows and has to agree with their width: 2 for the
// versions query.
ScriptedProgram rows_of(std::vector<std::vector<ScriptedItem>> rows, std::int32_t cols) {
  ScriptedProgram program;
  program.cursor = std::move(rows);
  program.cursor_cols = cols;
  return program;
}

// One row of the selection, 18 fields wide as the tests' select calls say. The streets carry
// blanks at both ends, which the export drops, and the last two fields, 1234,5 and 10,25, add up
// to the 1.244,75 of the notice.
std::vector<ScriptedItem> notice(const char* id, const char* name, const char* addressee) {
  return texts({id, "95001", name, "Utenza domestica", " VIA ROMA ", "12", "A", "3", addressee, " VIA VERDI ", "5",
                "B", "", "70021", "BARI", "BA", "1234,5", "10,25"});
}

// One row of the customer's statement, 7 fields wide; only the period and the amount differ
// between rows.
std::vector<ScriptedItem> statement_row(const char* period, const char* amount) {
  return texts({period, "2026", "31/01/2026", amount, "1,2", "12", "15/01/2026"});
}

// By default both events and the charge item are set. A first event of 0 turns the database steps
// off, which the tests of the files rely on.
ArrearsNoticeRun run_of(bool pdf, int first = 4, int second = 5, const char* item = "12") {
  return {kSelection, "16122026", first, second, "77", "01/12/2026", item, "3", "2026", pdf};
}

class ArrearsNotices : public records::testing::RecordsTest {
 protected:
  void SetUp() override {
    RecordsTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "arrears-notices-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so `pattern` holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    site.data_folder = pattern;
    std::filesystem::create_directory(site.data_folder + "/Report");
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test prints.
    std::ofstream(site.data_folder + "/Report/Diffida.txt") << "BT\r\nET\r\n";
    control.Tipo = brenvox::corvinde::tipo::kBatch;
    // This code appears as IntOp in the event texts above.
    state.OperatorCode = 3;
  }
  void TearDown() override {
    std::filesystem::remove_all(site.data_folder);
    RecordsTest::TearDown();
  }

  // Only text closed by "\r\n" counts as a line; a rest without it is dropped. A missing file
  // gives an empty list, just as an empty file does.
  Texts lines_of(const std::string& name) {
    std::ifstream in(site.data_folder + "/Report/" + name, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    Texts lines;
    for (std::size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(bytes.substr(at, end - at));
    return lines;
  }
  static bool has(const Texts& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  PrintSite site;
};

// For each case the texts sent are compared as a whole: first the query for the versions, then the
// charge item if one is given, then a single text that holds every change between "begin work" and
// "commit work".
TEST_F(ArrearsNotices, OneNoticesDatabaseStepsRunAsOneTransaction) {
  struct Case {
    const char* what;
    ArrearsNoticeRun run;
    ScriptedProgram versions;
    Texts sent;
  };
  const auto versions = [](const char* list) { return rows_of({texts({"950001", list})}, 2); };
  ScriptedProgram failing;
  failing.fails = true;
  // Builds the transaction as the one text it is sent as: steps "a;" and "b;" give "begin work; a;
  // b; commit work;".
  const auto together = [](Texts steps) {
    std::string text = "begin work;";
    for (const std::string& step : steps) text += " " + step;
    return text + " commit work;";
  };
  // A first event of 0 sends nothing at all, even with a second event of 5. The answers that are
  // no plain list of ids stop after the versions query: "950001) or (1=1" put into the flag's "in
  // (...)" would make its condition true for every customer.
  const std::vector<Case> cases{
      {"flag, charge and two events", run_of(false), versions("950001,950002"),
       {kVersions, kItem, together({kFlag, kCharge, kFirstEvent, kSecondEvent})}},
      {"no first event: nothing", run_of(false, 0, 5), versions("950001,950002"), {}},
      {"no charge item", run_of(false, 4, 5, ""), versions("950001,950002"),
       {kVersions, together({kFlag, kFirstEvent, kSecondEvent})}},
      {"first event only", run_of(false, 4, 0), versions("950001,950002"),
       {kVersions, kItem, together({kFlag, kCharge, kFirstEvent})}},
      {"an answer that is no list", run_of(false), versions("950001) or (1=1"), {kVersions}},
      {"an empty answer", run_of(false), versions(""), {kVersions}},
      {"a trailing comma", run_of(false), versions("950001,"), {kVersions}},
      {"a failed TIuteId", run_of(false), failing, {kVersions}},
  };
  // One answer serves all the cases; the amount is text with a decimal comma, the VAT a number.
  api.select(kItem, {{ScriptedItem::text("5,50"), ScriptedItem::integer(20), ScriptedItem::text("A")}}, 3);
  // Only the id and the position are given, the first two columns of a selection row.
  const ValueRow row{{FormValue::text("950001"), FormValue::text("95001")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    api.on(kVersions, c.versions);
    // The query control shows the engine's error itself.
    if (c.versions.fails) driver.boxes.expect({"Divide by zero", MsgAnswer::ok, {}, {}, {}, {}, true});
    // Drops what the previous case sent, so each case is compared with its own texts only.
    forget_programs();
    record_notice(control, c.run, row, state.OperatorCode);
    EXPECT_EQ(programs(), c.sent);
  }
}

// The item is asked for but gives no row. The flag and the event still go out in their
// transaction, with the charge left out of it.
TEST_F(ArrearsNotices, AChargeItemNotFoundOnceIsNotCharged) {
  api.on(kVersions, rows_of({texts({"950001", "950001"})}, 2));
  api.select(kItem, {}, 3);
  const ValueRow row{{FormValue::text("950001"), FormValue::text("95001")}};
  record_notice(control, run_of(false, 4, 0), row, state.OperatorCode);
  EXPECT_EQ(programs().back(),
            "begin work; update ana__ute set utflpres='E' where iuteid in (950001); " + std::string(kFirstEvent) +
                " commit work;");
}

// With the first event 0 the run only reads and writes the file. Each customer gives a "FIF"
// record followed by a "FIFES" record for each row still owed: P1 and P3 of the first customer,
// while P2 with 0 and the second customer's row with -4 leave none.
TEST_F(ArrearsNotices, TheExportWritesANoticeRecordAndItsOwedStatementRows) {
  for (const bool interest : {true, false}) {
    SCOPED_TRACE(interest ? "with interest" : "without interest");
    ArrearsNoticeRun run = run_of(false, 0);
    // The flag in the selection's own text decides on the interest: with $false the rate field of
    // the statement rows stays empty, though the notice record keeps its 10,25.
    if (!interest) run.statement = "$cursor=ExtDiff(,,2,,'16122026',$false,'16122026');";
    api.select(run.statement,
               {notice("950001", "BAR #1", "BIANCHI LUCA"), notice("950003", "VERDI ANNA   ", "VERDI ANNA ")}, 18);
    api.select(kStatement, {statement_row("P1", "30"), statement_row("P2", "0"), statement_row("P3", "1500,5")}, 7);
    api.select("$cursor=CalcEstr(950003,,'16122026',$false,0,0,$true);", {statement_row("P1", "-4")}, 7);
    forget_programs();
    PrepareArrearsNotices(app, site, state, run);
    const std::string rate = interest ? "1,20" : "";
    // The first customer's name differs from the addressee, so the record opens with it and "c/o".
    // The second's differs only in trailing blanks, and that field stays empty. The last amount is
    // 1.234,50 + 10,25 = 1.244,75.
    EXPECT_EQ(lines_of("Im16122026.txt"),
              (Texts{"FIF#BAR #1 c/o#77#01/12/2026#BIANCHI LUCA#VIA VERDI,5 Sc.B In.#70021 BARI BA#95001#BAR #1#"
                     "Utenza domestica, VIA ROMA,12 Sc.A In.3#16/12/2026#1.234,50#10,25#1.244,75#",
                     "FIFES#P1#2026#31/01/2026#30,00#" + rate + "#12#15/01/2026#",
                     "FIFES#P3#2026#31/01/2026#1.500,50#" + rate + "#12#15/01/2026#",
                     "FIF##77#01/12/2026#VERDI ANNA #VIA VERDI,5 Sc.B In.#70021 BARI BA#95001#VERDI ANNA#"
                     "Utenza domestica, VIA ROMA,12 Sc.A In.3#16/12/2026#1.234,50#10,25#1.244,75#"}));
    // The selection is read first, then one statement per customer in the selection's order.
    EXPECT_EQ(programs(), (Texts{run.statement, kStatement, "$cursor=CalcEstr(950003,,'16122026',$false,0,0,$true);"}))
        << "no database steps without a first event";
    EXPECT_TRUE(driver.starter.started.empty());
  }
}

TEST_F(ArrearsNotices, NoSelectedCustomerLeavesAnEmptyFileOfTheDate) {
  // An older export of the same date, which the run has to empty rather than add to.
  std::ofstream(site.data_folder + "/Report/Im16122026.txt") << "FIF#old#\r\n";
  api.select(kSelection, {}, 18);
  PrepareArrearsNotices(app, site, state, run_of(false));
  EXPECT_TRUE(lines_of("Im16122026.txt").empty());
  // Needed beside the check above, since lines_of gives no lines for a missing file either.
  EXPECT_TRUE(std::filesystem::exists(site.data_folder + "/Report/Im16122026.txt"));
}

// A selection that finds no customer, or fails, prints nothing: no empty
// document is shown as if the notices had been printed, and an earlier
// script of the date stays as it was.
TEST_F(ArrearsNotices, NoSelectedCustomerPrintsNothing) {
  std::ofstream(site.data_folder + "/Report/Di16122026.txt") << "FF\r\n";
  api.select(kSelection, {}, 18);
  driver.boxes.expect({"Nessun cliente da diffidare: le diffide non vengono stampate.", MsgAnswer::ok, {}, {}, {}, {}});
  PrepareArrearsNotices(app, site, state, run_of(true));
  // Only the selection was sent: the run ends before it reads a statement.
  EXPECT_EQ(programs(), Texts{kSelection});

  brenvox::corvinde::testing::ScriptedProgram refused;
  refused.fails = true;
  api.on(kSelection, refused);
  // When the selection fails, the engine's error is the one box expected; the message about no
  // customers does not follow it.
  driver.boxes.expect({"Divide by zero", MsgAnswer::ok, {}, {}, {}, {}, true});
  PrepareArrearsNotices(app, site, state, run_of(true));

  EXPECT_TRUE(driver.starter.started.empty());
  EXPECT_EQ(lines_of("Di16122026.txt"), Texts{"FF"});
}

// A y on a page: the second field of a "PT" or "TB" line.
int y_of(const std::string& line) {
  // For "PT 40|85|P20" the bars stand at 5 and 8, so the two characters between them give 85.
  const std::size_t bar = line.find('|');
  return std::stoi(line.substr(bar + 1, line.find('|', bar + 1) - bar - 1));
}

TEST_F(ArrearsNotices, AStatementLongerThanThePageGoesOnOnTheNextPage) {
  std::vector<std::vector<ScriptedItem>> statement;
  for (int k = 1; k <= 30; ++k) statement.push_back(statement_row(("P" + std::to_string(k)).c_str(), "10"));
  api.select(kSelection, {notice("950001", "ROSSI MARIO", "ROSSI MARIO")}, 18);
  api.select(kStatement, statement, 7);
  // First event 0, so that no scripted answers for the database steps are needed.
  PrepareArrearsNotices(app, site, state, run_of(true, 0));
  const Texts lines = lines_of("Di16122026.txt");
  // Each page starts with one "FF": two pages for the 30 rows.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "FF"), 2);
  for (const std::string& line : lines) {
    if (line.starts_with("PT") || line.starts_with("TB")) {
      EXPECT_GE(y_of(line), 30) << line;
    }
  }
  // The notice's page holds rows 1 to 20, the next one rows 21 to 30 from
  // its top, then the totals.
  const auto page_two = std::find(lines.begin() + 1, lines.end(), "FF");
  // The search for the second "FF" starts past the one that opens the script, so `first` holds the
  // whole first page.
  const Texts first(lines.begin(), page_two), second(page_two, lines.end());
  for (const char* line : {"PT 40|85|P20", "DB 35|80|120|300", "DB 35|360|520|20"})
    EXPECT_TRUE(has(first, line)) << line;
  // Rows P21 to P30 run from 751 down to 625, nine steps of 14. The totals 1.234,50 and 10,25 are
  // those of the selection row, not a sum of the statement, whose 30 rows of 10 would give 300.
  for (const char* line : {"PT 40|751|P21", "PT 40|625|P30", "TB 285|597|80|15|0|2|1.234,50",
                           "TB 365|597|80|15|0|2|10,25", "DB 35|620|120|160", "DB 285|600|80|20", "SK"})
    EXPECT_TRUE(has(second, line)) << line;
  EXPECT_FALSE(has(first, "DB 285|80|80|20")) << "the totals close the table on its last page";
  ASSERT_EQ(driver.starter.started.size(), 1u);
}

TEST_F(ArrearsNotices, TheWorkAreasSettingsShapeTheNotice) {
  api.select(kSelection, {notice("950001", "ROSSI MARIO", "ROSSI MARIO")}, 18);
  api.select(kStatement, {statement_row("P1", "10"), statement_row("P2", "10")}, 7);
  state.CurrentArea = "AREA1";
  // Both prints write the same file of the date; the lines are returned as a copy, so the first
  // print's can still be examined after the second.
  const auto print = [this] {
    PrepareArrearsNotices(app, site, state, run_of(true, 0));
    return lines_of("Di16122026.txt");
  };
  const Texts full = print();
  for (const char* line : {"PT 90|665|77", "PT 160|665|01/12/2026", "PT 328|530|16/12/2026", "PT 270|520|1.234,50",
                           "PT 198|510|10,25", "PT 478|500|1.244,75"})
    EXPECT_TRUE(has(full, line)) << line;
  // Without a signature entry for the work area the block is not printed.
  EXPECT_FALSE(has(full, "PT 300|292|  Il Procuratore Speciale"));

  // Both settings are matched by the current area, "AREA1". The reduced notice moves the amount
  // from 270|520 to 420|510 and leaves out the number, the date and the interest; the signature
  // entry adds the place, the title and the name.
  site.reduced_notice_areas = {"AREA1"};
  site.notice_signatures = {{"AREA1", "BARI", "DOTT. NERI"}};
  const Texts reduced = print();
  EXPECT_TRUE(has(reduced, "PT 420|510|1.234,50"));
  for (const char* line : {"PT 90|665|77", "PT 328|530|16/12/2026", "PT 270|520|1.234,50", "PT 198|510|10,25"})
    EXPECT_FALSE(has(reduced, line)) << line;
  for (const char* line : {"PT 60|312| BARI, data del protocollo", "PT 300|292|  Il Procuratore Speciale",
                           "PT 300|282|     DOTT. NERI"})
    EXPECT_TRUE(has(reduced, line)) << line;
}

}  // namespace
}  // namespace tavrel::printing
