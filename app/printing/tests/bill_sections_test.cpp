// The sections of a bill's body on the real engine: small fixture rows of
// consumption, readings, lines, VAT codes and items in a demonstration
// site, a bill document filled by hand, and the lines each section writes
// (and the texts it sends) read back from the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "app/printing/bill_sections.h"
#include "app/printing/document_print.h"
#include "app/printing/print_script.h"
#include "app/printing/tests/script_lines.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;
using brenvox::controls::Decimal;

// The result is dereferenced without a check, so the cases have to pass real calendar dates.
FormValue date(int year, int month, int day) { return *FormValue::date({year, month, day}); }

// The engine's client API that keeps every text the control sends.
class SendLog : public brenvox::corvinde::EngineClientApi {
 public:
  // The text is logged before it is passed on, so one that the engine refuses is in the log too.
  // It is copied, since the view may not outlive the call.
  std::int16_t send(std::int32_t handle, std::string_view text) override {
    sent.emplace_back(text);
    return EngineClientApi::send(handle, text);
  }
  std::vector<std::string> sent;
};

// The bill's id and its position are different numbers, so a query that took one for the other
// would not match the expected texts.
constexpr std::int32_t kBillId = 9001;
constexpr std::int32_t kBillPosition = 90001;
constexpr const char* kPageBreak = "PT 505|32|segue-->";

// Two sessions work on one site: the checker writes and commits the fixture rows, and the
// fixture's own control, connected through SendLog, runs the reads of the sections. A test adds
// rows, calls a section with `print` and `bill`, then compares written() and queries(). Both
// gather over the whole test, so a second call of a section adds to what the first one left.
class BillSections : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    // The login data have to be in the control before it connects.
    records::testing::DemoSite::log_in(control);
    ASSERT_EQ(control.Connessione(), 0);
    control.Tipo = 1;  // batch mode, as a print runs its reads
    // The sections use the control found in the state; TearDown puts the site's own one back.
    site->state.Corvinde1 = &control;
    print_site.data_folder = site->data_folder();
    // The folder has to exist before the script's file is opened in it.
    std::filesystem::create_directories(site->data_folder() + "/Report");
    script = std::make_unique<PrintScript>(print_site, "Fa.txt");
    ASSERT_TRUE(script->is_open());
    // `print` writes to this very script, which written() reads back, so the two have to stay
    // together.
    print = std::make_unique<DocumentPrint>(DocumentPrint{app, print_site, site->state, *script, {}});
    // Forgets the texts sent while connecting, which belong to no section.
    api.sent.clear();

    bill.bill.id = kBillId;
    // The same id as the bill's own unless a test changes it; the consumption rows are looked up
    // by this one.
    bill.bill.consumption_bill_id = kBillId;
    bill.bill.customer_code = kBillPosition;
    bill.bill.period_code = 7;
    bill.bill.year = 2026;
    bill.bill.series = "A";
    bill.bill.kind = "P";
    bill.page.kind = "Fattura";
    bill.page.title_word = "Fattura";
    bill.page.number = 15;
    bill.page.name = "ROSSI MARIO";
    // Items and VAT codes of the cases.
    exec("insert into tabiva (codice, descri, aliquo, raggru) values (21, 'IVA 21%', 21, 'N');"
         "insert into tabiva (codice, descri, aliquo, raggru) values (10, 'IVA 10%', 10, 'N');"
         "insert into tabiva (codice, descri, aliquo, raggru) values (45, 'IVA RIDOTTA', 4.5, 'E');"
         "insert into tabiva (codice, descri, aliquo, raggru) values (46, 'FUORI CAMPO', 0, 'I');"
         "insert into codvo (codice, descri, unimis, flagpa) values (91, 'ACQUA', 'MC', 'S');"
         "insert into codvo (codice, descri, unimis, flagpa) values (92, 'QUOTA FISSA DOMESTICA', 'NR', 'S');"
         "insert into codvo (codice, descri, unimis, flagpa) values (93, 'DEPURAZIONE', 'MCX', 'N');");
  }
  void TearDown() override {
    // The state must not keep pointing at the fixture's control, which goes away with the fixture.
    // It may not be connected if SetUp stopped early, hence the check.
    site->state.Corvinde1 = &site->control;
    if (control.connected()) control.Disconnessione();
    DemoSiteTest::TearDown();
  }

  // Runs the fixture's statements in the second session.
  void exec(const std::string& text) {
    // Each call is a transaction of its own, committed at once, so the print's session can see the
    // rows when a section is run.
    site->checker.TestoDal = "begin work;" + text + "commit work;";
    ASSERT_EQ(site->checker.Send(), 0);
    ASSERT_EQ(site->checker.ExecStatement(), 0) << text;
  }
  // A consumption row of the bill: dates as DDMMYYYY, current reading
  // "null" for an estimate.
  void consumption(int period, const std::string& from, const std::string& to, const std::string& current,
                   const std::string& key, int minimum = 0) {
    // `from` goes to dcdatpl and `to` to dcdatul. The previous reading is always 1000 and the
    // consumption 30. `current` is put in without quotes, so "null" becomes a real null. `key` is
    // stored in dcflag3 and ties the row to the bill lines that have the same key in blflag1.
    exec(
        "insert into mov__dco (dcposiz, dc_mese, dc_anno, dcminim, dcletpr, dcletat, dcconsu, dcdatpl, dcdatul, "
        "blidpro, dcmatco, dcflag3) values (" +
        std::to_string(kBillPosition) + ", " + std::to_string(period) + ", 2026, " + std::to_string(minimum) +
        ", 1000, " + current + ", 30, '" + from + "', '" + to + "', " + std::to_string(kBillId) + ", 'MT1', '" + key +
        "');");
  }
  // A reading of the supply (or of `position`).
  void reading(const std::string& day, int value, const std::string& flag, int operator_code,
               const std::string& serial = "MT1", std::int32_t position = kBillPosition) {
    // The flag and the operator code together decide how the history describes who took the
    // reading.
    exec("insert into mov__let (ltposiz, ltdata, ltletmc, ltmatri, ltflag, ltcodop) values (" +
         std::to_string(position) + ", '" + day + "', " + std::to_string(value) + ", '" + serial + "', '" + flag +
         "', " + std::to_string(operator_code) + ");");
  }
  // A line of the bill; `charges` is its period, year, blflag2 and
  // blmoros.
  void line(int item, const std::string& quantity, const std::string& amount, int vat_code, const std::string& vat,
            const std::string& key = "", const std::string& price = "0", const std::string& charges = "0, 0, '', ''") {
    // Quantities, amounts and `charges` go into the statement as they are written, so they have to
    // be valid SQL values with a decimal point. `price` is the stored unit price; with 0 the print
    // divides the amount by the quantity.
    exec("insert into mov__bol (blidpro, bl_mese, blcodvo, blqtavo, blimpvo, blcodiv, blivavo, blarrot, blflag1, "
         "blpervo, blannvo, blflag2, blmoros) values (" +
         std::to_string(kBillId) + ", 7, " + std::to_string(item) + ", " + quantity + ", " + amount + ", " +
         std::to_string(vat_code) + ", " + vat + ", " + price + ", '" + key + "', " + charges + ");");
  }

  // The lines written so far.
  std::vector<std::string> written() { return testing::written_lines(*script); }
  // The texts the sections sent, without the control's own statements.
  std::vector<std::string> queries() const {
    // Leaves the control's "print " and "printall;" statements out, so the tests compare only the
    // queries of the sections.
    std::vector<std::string> out;
    for (const std::string& text : api.sent)
      if (!text.starts_with("print ") && text != "printall;") out.push_back(text);
    return out;
  }
  // A line of the page header that every page repeats.
  static constexpr const char* kRepeatedHeaderLine = "PT 30|785|I nostri servizi  sono forniti a: ROSSI MARIO";

  // The control is built on `api` and `results`; being declared before it, they are made first and
  // destroyed last. The same holds for `script` and the `print` that writes to it.
  SendLog api;
  brenvox::corvinde::QueryResults results;
  brenvox::corvinde::QueryControl control{app, api, results};
  PrintSite print_site;
  std::unique_ptr<PrintScript> script;
  std::unique_ptr<DocumentPrint> print;
  BillDocument bill;
};

// The lines that draw at x, as "y|text".
std::vector<std::string> at_x(const std::vector<std::string>& lines, int x) {
  // The bar belongs to the prefix, so x 30 does not also find texts at 300 or 305.
  const std::string prefix = "PT " + std::to_string(x) + "|";
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.starts_with(prefix)) out.push_back(l.substr(prefix.size()));
  return out;
}

// Takes a text from at_x: "533|ACQUA" gives 533.
int y_of(const std::string& at_x_line) { return std::stoi(at_x_line.substr(0, at_x_line.find('|'))); }

// Where the page breaks stand among the lines.
std::vector<std::size_t> page_breaks(const std::vector<std::string>& lines) {
  // A break is known by the "segue-->" text, the first line of the sequence that closes one page
  // and opens the next; the index before it is the last line drawn on the old page.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == kPageBreak) out.push_back(i);
  return out;
}

// The text padded with blanks to a CHAR column's width.
std::string padded(std::string text, std::size_t width) {
  // A longer text is cut to the width, as the resize works both ways.
  text.resize(width, ' ');
  return text;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ---- The readings history ----

TEST_F(BillSections, ReadingsHistoryDrawsTheLastFourReadingsUpToTheBillsTwoToALine) {
  // The latest row with a reading ends on 31/10/2025, and that day is the limit of the history.
  // The six readings of this supply up to then are those of January, March, May, July, September
  // and October; the last four of them are drawn.
  consumption(6, "01092025", "31102025", "5000", "");
  // An estimate is later, but it carries no reading.
  consumption(7, "31102025", "31122025", "null", "");
  reading("01012025", 100, "", 1);
  reading("01032025", 200, "", 1);
  reading("01052025", 300, "A", 0);      // no rule: nothing before it
  reading("01072025", 12345, "C", 0);
  reading("01092025", 13000, "", 7);
  reading("31102025", 14000, "A", 0, "MT2");  // no rule: the one before's
  reading("31122025", 15000, "", 1);     // after the bill's reading
  // A reading of the neighbouring position, inside the dates, which must not be drawn.
  reading("01102025", 99, "", 1, "MT9", kBillPosition + 1);
  WriteReadingsHistory(*print, bill);

  // Oldest first, two readings to a line: the second one stands 270 to the right of the first, and
  // the next pair 10 lower. The reading of 1 May has an empty description, as nothing before it
  // could lend one, while that of 31 October repeats "da letturista".
  EXPECT_EQ(written(), (std::vector<std::string>{
                           "PT 45|690|MT1", "PT 103|690|", "PT 195|690|01/05/2025", "PT 265|690|300",
                           "PT 315|690|MT1", "PT 373|690|Comunicata", "PT 465|690|01/07/2025", "PT 535|690|12.345",
                           "PT 45|680|MT1", "PT 103|680|da letturista", "PT 195|680|01/09/2025", "PT 265|680|13.000",
                           "PT 315|680|MT2", "PT 373|680|da letturista", "PT 465|680|31/10/2025",
                           "PT 535|680|14.000"}));
  // The date of the first query's row goes into the second. The inner select takes the first
  // reading day from 31/10/2025 on, here that day itself, which keeps the one of 31 December out.
  EXPECT_EQ(queries(),
            (std::vector<std::string>{
                "select distinct DC_MESE,DCMATCO,DCMINIM,DCCONSU,DCLETAT,DCLETPR,dcdatul,dcdatpl,dcflag3 from mov__DCO "
                "where BLIDPRO==9001and dcletat is not null order by dcdatpl desc for extract;",
                "fetch of $cursor;",
                "select distinct * from mov__let where ltposiz== 90001 and ltdata<= (select min(ltdata) from mov__let "
                "where ltposiz== 90001 and ltdata>='31102025 ')order by ltdata for extract;"}));
}

TEST_F(BillSections, ReadingsHistoryOfFewReadingsOfAnExcludedSeriesOrWithoutAReading) {
  // Flag "A" with operator 100 is described as "Da numero verde"; "C" is "Comunicata" with
  // operator 5 as it was with operator 0 in the test before.
  reading("01092025", 500, "A", 100);
  reading("31102025", 600, "C", 5);
  consumption(6, "01092025", "31102025", "600", "");
  WriteReadingsHistory(*print, bill);
  // The series kept for installment invoices shows no readings.
  site->state.CompanyRecord.alfa03 = "A";
  // The company's series now equals the bill's series "A": the readings are still queried but none
  // is drawn.
  WriteReadingsHistory(*print, bill);
  site->state.CompanyRecord.alfa03 = "R";
  // A bill whose rows have no reading, and one read before 2001.
  bill.bill.consumption_bill_id = kBillId + 1;
  WriteReadingsHistory(*print, bill);
  // Gives bill 9002, which had no rows in the call before, one with a reading whose period ends in
  // 2000. That is too early, so the readings are again not queried.
  exec("insert into mov__dco (blidpro, dcletat, dcdatpl, dcdatul) values (9002, 10, '01112000', '31122000');");
  WriteReadingsHistory(*print, bill);

  // The lines of all four calls together: only the first one has drawn something.
  EXPECT_EQ(written(), (std::vector<std::string>{"PT 45|690|MT1", "PT 103|690|Da numero verde", "PT 195|690|01/09/2025",
                                                 "PT 265|690|500", "PT 315|690|MT1", "PT 373|690|Comunicata",
                                                 "PT 465|690|31/10/2025", "PT 535|690|600"}));
  // The readings are read for the excluded series too; not without a
  // reading after 2001.
  std::size_t reading_selects = 0;
  for (const std::string& text : queries()) reading_selects += text.starts_with("select distinct * from mov__let");
  // The first call and the one for the excluded series; the two for bill 9002 stop before this
  // query.
  EXPECT_EQ(reading_selects, 2u);
}

// ---- The consumption rows and the bill lines ----

TEST_F(BillSections, ConsumptionRowsHeadTheirGroupsOfLinesThenTheUngroupedLinesAndTheFootnote) {
  // The rows are taken in the order of their first day. Both rows with key "A" form one group with
  // a heading of two lines, "Fatturazione dal" and "e dal"; the row of period 6 is headed
  // "Conguaglio" and the estimate of period 8 "Acconto".
  consumption(7, "01012026", "31032026", "1030", "A", 25);
  consumption(7, "01042026", "30062026", "1060", "A");
  consumption(6, "01072026", "31082026", "1090", "B");
  consumption(8, "01092026", "31102026", "null", "C");
  line(91, "30", "21.00", 10, "2.10", "A", "0.7");
  // A negative quantity on an ordinary bill marks the line with "(*)" and brings the footnote
  // after the last line. With no stored price the unit price is -1.40 / -2 = 0.7.
  line(91, "-2", "-1.40", 10, "-0.14", "A");
  // This line and the ungrouped one below name their period, one by blflag2 and the other by
  // blmoros; either mark is enough.
  line(92, "1", "12.00", 10, "1.20", "A", "0", "7, 2026, 'X', ''");
  line(93, "30", "9.00", 45, "0.41", "B");
  line(92, "1", "12.00", 21, "2.52", "", "0", "7, 2026, '', 'X'");
  line(93, "0", "0", 21, "0", "");   // no quantity: not drawn
  line(91, "5", "3.50", 10, "0.35", "C");
  line(91, "5", "3.50", 10, "0.35", "Z");  // its key closes no row
  // Collects the VAT of every line, with or without a row and drawn or not: 2.10 - 0.14 + 1.20 +
  // 0.41 + 2.52 + 0 + 0.35 + 0.35 = 6.79.
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  const std::vector<std::string> lines = written();

  // One row per period, the estimate without its serial and reading.
  EXPECT_EQ(at_x(lines, 43), (std::vector<std::string>{"636|MT1", "626|MT1", "616|MT1", "606|  (stimato)"}));
  // The first row's eight columns: the serial, the minimum, the previous reading and its day, the
  // current reading and its day, the consumption, and the days from 1 January to 31 March with
  // both ends counted, 31 + 28 + 31 = 90.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8),
            (std::vector<std::string>{"PT 43|636|MT1", "PT 115|636|25,00", "PT 190|636|1.000", "PT 255|636|01/01/2026",
                                      "PT 335|636|1.030", "PT 395|636|31/03/2026", "PT 480|636|30,00",
                                      "PT 550|636|90"}));
  // Three readings for four rows: the estimate leaves this column out instead of showing a zero.
  EXPECT_EQ(at_x(lines, 335), (std::vector<std::string>{"636|1.030", "626|1.060", "616|1.090"}));
  // Headings and descriptions share the line area; a description that names
  // its period fits before the unit column with the period and year whole.
  EXPECT_EQ(at_x(lines, 30),
            (std::vector<std::string>{
                "533|Fatturazione dal 01/01/2026 al 31/03/2026",
                "523|e dal 01/04/2026 al 30/06/2026",
                "513|" + padded("ACQUA", 27),
                "503|" + padded("ACQUA", 27) + " (*)",
                "493|QUOTA FISSA DOMEST GENNAIO - FEBBRAIO 2026",
                "483|Conguaglio   dal 01/07/2026 al 31/08/2026",
                "473|" + padded("DEPURAZIONE", 27),
                "463|Acconto      dal 01/09/2026 al 31/10/2026",
                "453|" + padded("ACQUA", 27),
                "443|QUOTA FISSA DOMEST GENNAIO - FEBBRAIO 2026",
                "433| (*) = importo precedentemente addebitato"}));
  // The columns of a line: a stored unit price, or amount / quantity.
  const auto columns = [&](int y) {
    // Picks the lines by the y between two bars, whatever their x, so a row is compared with all
    // its columns in the order they were written.
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.find("|" + std::to_string(y) + "|") != std::string::npos) out.push_back(l);
    return out;
  };
  EXPECT_EQ(columns(503), (std::vector<std::string>{"PT 30|503|" + padded("ACQUA", 27) + " (*)", "PT 235|503|MC",
                                                    "PT 260|503|       -2,00", "PT 320|503|      0,700000",
                                                    "PT 380|503|         -1,40", "PT 470|503|10",
                                                    "PT 470|503|         -0,14", "PT 550|503|10"}));
  // The unit price is worked out as 9.00 / 30 = 0.3. The item's unit "MCX" is shown as "MC".
  EXPECT_EQ(columns(473), (std::vector<std::string>{"PT 30|473|" + padded("DEPURAZIONE", 27), "PT 235|473|MC",
                                                    "PT 260|473|       30,00", "PT 320|473|      0,300000",
                                                    "PT 380|473|          9,00", "PT 470|473|4,5",
                                                    "PT 470|473|          0,41", "PT 550|473|45"}));
  // The first line has a stored price of 0.7, which is shown as it is, with six decimals.
  EXPECT_EQ(at_x(lines, 320)[0], "513|      0,700000");
  EXPECT_EQ(page_breaks(lines).size(), 0u);
  // Every line adds to the VAT sums, drawn or not.
  EXPECT_EQ(display_decimal(sums.vat), "6,79");
  const std::vector<std::string> sent = queries();
  // Stops here if texts are missing, before the entries are indexed.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0],
            "select distinct DC_MESE,DCMATCO,DCMINIM,DCCONSU,DCLETAT,DCLETPR,dcdatul,dcdatpl,dcflag3 from mov__DCO "
            "where BLIDPRO==9001order by dcdatpl for extract;");
  EXPECT_EQ(sent[1],
            "Select blflag1,blqtavo,codvo.descri as vodescri,codvo.unimis,blimpvo,tabiva.aliquo,blivavo,tabiva.raggru,"
            "blarrot,blpervo,blannvo,blflag2,blmoros,tabiva.codice,tabiva.descri,codvo.FLAGPA from mov__bol,codvo,"
            "tabiva where tabiva.codice=mov__bol.blcodiv and codvo.codice=mov__bol.blcodvo and mov__bol.Blidpro==9001 "
            "order by mvidpro,mov__bol.blcodvo for extract;");
  // The period name is read while the lines are drawn, after the query for the lines themselves.
  EXPECT_EQ(sent[2], "Select descri from perio where codice==7 for extract;");
}

// The line area runs from 533 down to 183 in steps of 10, which makes (533 - 183) / 10 + 1 = 36
// lines. Headings count like any other line.
TEST_F(BillSections, TheThirtySixthLineIsTheLastOfAPageAndTheNextStartsTheNextPage) {
  consumption(7, "01012026", "28022026", "1030", "A");
  consumption(7, "01032026", "30042026", "1060", "B");
  consumption(7, "01052026", "30062026", "1090", "C");
  for (int i = 0; i < 34; ++i) line(91, "1", "0.70", 10, "0.07", "A");
  line(93, "1", "0.30", 10, "0.03", "B");
  line(93, "2", "0.60", 10, "0.06", "B");
  line(92, "1", "12.00", 10, "1.20", "C");
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  const std::vector<std::string> lines = written();

  // Heading A, its 34 lines, and heading B as the 36th line.
  const std::vector<std::size_t> breaks = page_breaks(lines);
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(lines[breaks[0] - 1], "PT 30|183|Fatturazione dal 01/03/2026 al 30/04/2026");
  // The eight lines from the mark on: the page number and the end of the old page, then the new
  // page with its logo, template and own number. The rest of the header follows after these.
  const std::vector<std::string> page_break(lines.begin() + std::ptrdiff_t(breaks[0]),
                                            lines.begin() + std::ptrdiff_t(breaks[0]) + 8);
  EXPECT_EQ(page_break, (std::vector<std::string>{kPageBreak, "PT 540|8|Pag. 1", "ET", "FF",
                                                   "PI" + site->data_folder() +
                                                       "\\Report\\logofa.jpg | 28| 810| 0| 50| 27| 0| 0",
                                                   "FT" + site->data_folder() + "\\Report\\Fattura.txt", "BT",
                                                   "PT 540|8|Pag. 2"}));
  // The page header again, then the 37th line on top of the new page.
  const auto header_end = std::find(lines.begin() + std::ptrdiff_t(breaks[0]), lines.end(), "SFCourier-Bold|8");
  // This font line ends the page header, so what comes after it is the first drawing of the bill
  // lines on the new page.
  ASSERT_NE(header_end, lines.end());
  EXPECT_NE(std::find(lines.begin() + std::ptrdiff_t(breaks[0]), header_end, kRepeatedHeaderLine), header_end);
  // The lines of group B go on without their heading, which stays at the bottom of the first page.
  EXPECT_EQ(header_end[1], "PT 30|533|" + padded("DEPURAZIONE", 27));
  // A heading's page break leaves the consumption rows where they were.
  EXPECT_EQ(at_x(lines, 43), (std::vector<std::string>{"636|MT1", "626|MT1", "616|MT1"}));
  // The two lines of group B take 533 and 523, so the third heading stands at 513.
  EXPECT_NE(std::find(header_end, lines.end(), "PT 30|513|Fatturazione dal 01/05/2026 al 30/06/2026"), lines.end());
}

TEST_F(BillSections, AFortyLineBillGoesOnOnItsSecondPageAndNoLineLeavesTheArea) {
  // No keys and no rows, so there are no headings; each quantity is the line's own number and
  // shows which line stands where.
  for (int i = 0; i < 40; ++i) line(91, std::to_string(i + 1), "0.70", 10, "0.07");
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  const std::vector<std::string> lines = written();

  const std::vector<std::string> quantities = at_x(lines, 260);
  ASSERT_EQ(quantities.size(), 40u);
  EXPECT_EQ(quantities[0], "533|        1,00");
  // The 36th line is at 533 - 35 * 10 = 183, the last place; the 37th starts again at 533.
  EXPECT_EQ(quantities[35], "183|       36,00");
  EXPECT_EQ(quantities[36], "533|       37,00");
  EXPECT_EQ(quantities[39], "503|       40,00");
  const std::vector<std::size_t> breaks = page_breaks(lines);
  ASSERT_EQ(breaks.size(), 1u);
  // The last text before the break is the last column of the 36th line, so a line is finished
  // before the page is turned.
  EXPECT_EQ(lines[breaks[0] - 1], "PT 550|183|10");
}

TEST_F(BillSections, ACreditNotesReferenceTakesTheFirstLineAndMarksNothing) {
  // Kind "N" makes the bill a credit note, the case in which the reference is written and negative
  // quantities get no "(*)".
  bill.bill.kind = "N";
  bill.reference = {7, 12, "A", date(2026, 1, 10)};
  line(91, "-2", "-1.40", 10, "-0.14");
  line(91, "-3", "-2.10", 10, "-0.21", "A");  // no row: not drawn, not marked
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  // A reference without a series.
  bill.reference.series = " ";
  // The second call starts again at the top of the line area, which is why 533 and 523 come twice
  // below. With a blank series the slash is left out too.
  WriteBillLines(*print, bill, sums);

  EXPECT_EQ(at_x(written(), 30),
            (std::vector<std::string>{"533|Rif. fattura numero 12/A del 10/01/2026", "523|" + padded("ACQUA", 27),
                                      "533|Rif. fattura numero 12 del 10/01/2026", "523|" + padded("ACQUA", 27)}));
}

TEST_F(BillSections, ACreditNotesReferenceAfterGroupedLinesTakesTheNextLineAndTheLinesKeepToTheArea) {
  bill.bill.kind = "N";
  bill.reference = {7, 12, "A", date(2026, 1, 10)};
  consumption(7, "01012026", "28022026", "1030", "A");
  line(91, "-30", "-21.00", 10, "-2.10", "A");
  for (int i = 0; i < 40; ++i) line(93, "1", "0.30", 10, "0.03");
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  const std::vector<std::string> lines = written();

  const std::vector<std::string> texts = at_x(lines, 30);
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 4),
            (std::vector<std::string>{"533|Fatturazione dal 01/01/2026 al 28/02/2026", "523|" + padded("ACQUA", 27),
                                      "513|Rif. fattura numero 12/A del 10/01/2026",
                                      "503|" + padded("DEPURAZIONE", 27)}));
  const std::vector<std::size_t> breaks = page_breaks(lines);
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_EQ(lines[breaks[0] - 1], "PT 550|183|10");
  // No line may be drawn below the last place or above the first, on either page.
  for (const std::string& quantity : at_x(lines, 260)) {
    EXPECT_GE(y_of(quantity), 183) << quantity;
    EXPECT_LE(y_of(quantity), 533) << quantity;
  }
  // The 40 ungrouped lines and the grouped one: none is lost or drawn twice at the break.
  EXPECT_EQ(at_x(lines, 260).size(), 41u);
}

// The block for the rows holds ten of them, from 636 down to 546. Ten groups of a heading and one
// line fill only 20 of the 36 places below, so it is the rows that turn the page here, not the
// lines.
TEST_F(BillSections, ConsumptionRowsThatFillTheirBlockGoOnOnTheNextPage) {
  const std::string keys = "ABCDEFGHIJKL";
  for (int i = 0; i < 12; ++i) {
    // Two digits for the day, so that the dates are DDMMYYYY and rise with the key: "A" starts on
    // 1 January, "L" on 12 January.
    const std::string day = (i + 1 < 10 ? "0" : "") + std::to_string(i + 1);
    consumption(7, day + "012026", day + "022026", "1030", keys.substr(std::size_t(i), 1));
    line(91, "1", "0.70", 10, "0.07", keys.substr(std::size_t(i), 1));
  }
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  const std::vector<std::string> lines = written();

  const std::vector<std::size_t> breaks = page_breaks(lines);
  ASSERT_EQ(breaks.size(), 1u);
  // The old page is closed with its number before the eleventh row is drawn.
  EXPECT_EQ(lines[breaks[0] + 1], "PT 540|8|Pag. 1");
  std::vector<int> row_ys;
  for (const std::string& row : at_x(lines, 43)) row_ys.push_back(y_of(row));
  // The eleventh row is back at 636, the top of the block on the new page.
  EXPECT_EQ(row_ys, (std::vector<int>{636, 626, 616, 606, 596, 586, 576, 566, 556, 546, 636, 626}));
  // The eleventh row's heading starts the second page's line area.
  const auto second_page = lines.begin() + std::ptrdiff_t(breaks[0]);
  // The line area starts again as well: the heading of 11 January is at 533 and not below the ten
  // groups before it.
  EXPECT_NE(std::find(second_page, lines.end(), "PT 30|533|Fatturazione dal 11/01/2026 al 11/02/2026"), lines.end());
}

// ---- The VAT summary, the totals and the credit box ----

TEST_F(BillSections, VatSummaryGroupsTheLinesByCodeInTheOrderTheyCome) {
  // The two lines with code 21 are not next to each other but fall into one group: 100 + 200 = 300
  // and 21 + 42 = 63. The group's place is that of its first line.
  line(91, "10", "100.00", 21, "21.00");
  line(91, "10", "50.00", 10, "5.00");
  line(91, "10", "200.00", 21, "42.00");
  line(93, "10", "30.00", 45, "1.35", "A");  // grouped, no row: summed all the same
  line(93, "1", "7.00", 46, "0");
  // A decimal is given as its digits and its scale: 40535 with 2 is 405.35.
  bill.bill.total = {40535, 2};
  VatSums sums;
  WriteBillLines(*print, bill, sums);
  // A mark of the test's own, which separates the bill lines from the summary; everything up to
  // and including it is erased below.
  script->write("--");
  WriteVatSummary(*print, bill, sums);
  std::vector<std::string> lines = written();
  lines.erase(lines.begin(), std::find(lines.begin(), lines.end(), "--") + 1);

  // The amount goes to the column at 150, 200 or 265 as the code's raggru is N, E or I, and the
  // VAT to 315, where the total is 63 + 5 + 1.35 = 69.35. The last text is the stored total of the
  // bill, 405,35, not the sum of the columns. What the credit box writes after it is not compared
  // here.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 25),
            (std::vector<std::string>{
                "PT 30|85| 21 " + padded("IVA 21%", 20), "PT 150|85|        300,00", "PT 200|85|          0,00",
                "PT 265|85|          0,00", "PT 315|85|         63,00",
                "PT 30|75| 10 " + padded("IVA 10%", 20), "PT 150|75|         50,00", "PT 200|75|          0,00",
                "PT 265|75|          0,00", "PT 315|75|          5,00",
                "PT 30|65| 45 " + padded("IVA RIDOTTA", 20), "PT 150|65|          0,00", "PT 200|65|         30,00",
                "PT 265|65|          0,00", "PT 315|65|          1,35",
                "PT 30|55| 46 " + padded("FUORI CAMPO", 20), "PT 150|55|          0,00", "PT 200|55|          0,00",
                "PT 265|55|          7,00", "PT 315|55|          0,00",
                "PT 150|20|        350,00", "PT 200|20|         30,00", "PT 265|20|          7,00",
                "PT 315|20|         69,35", "PT 490|85|        405,35"}));
}

TEST_F(BillSections, VatSummaryShowsSixGroupsAndCountsASeventhOnlyInTheTotals) {
  VatSums sums;
  // Seven groups of 10.00 each, with a VAT of 1.00 to 7.00 by code.
  for (int code = 1; code <= 7; ++code) sums.add(std::to_string(code) + " IVA", "N", {1000, 2}, {100 * code, 2});
  // The same label with another raggru joins the fifth group, in its other column, and opens no
  // new one.
  sums.add("5 IVA", "I", {250, 2}, {0, 2});
  WriteVatSummary(*print, bill, sums);
  const std::vector<std::string> lines = written();

  EXPECT_EQ(at_x(lines, 30), (std::vector<std::string>{"85| 1 IVA", "75| 2 IVA", "65| 3 IVA", "55| 4 IVA", "45| 5 IVA",
                                                       "35| 6 IVA"}));
  const std::vector<std::string> others = at_x(lines, 265);
  // From the fifth group on: its 2,50, the sixth group's zero and the totals row.
  EXPECT_EQ(std::vector<std::string>(others.begin() + 4, others.end()),
            (std::vector<std::string>{"45|          2,50", "35|          0,00", "20|          2,50"}));
  // The seventh group has no row but counts here: 1 + 2 + ... + 7 = 28, and 7 * 10 = 70 in the
  // column below.
  EXPECT_EQ(at_x(lines, 315).back(), "20|         28,00");
  EXPECT_EQ(at_x(lines, 150).back(), "20|         70,00");
}

// The box shows, from the top, the stored total, the credit, the credit left over and the amount
// to pay. A total of -50 is itself a new credit of 50. With a total of 120, a credit of 20 is used
// up and leaves 100 to pay, while one of -30 uses nothing and raises the amount to 150.
TEST_F(BillSections, CreditBoxSettlesTheStoredTotalAgainstTheCredit) {
  struct Case {
    Decimal total, credit;
    std::vector<std::string> box;
  };
  // The blanks inside these two texts are part of what is compared.
  const std::string generated = "TB 397| 56  | 100| 18|0|2|+ Credito  generato Euro ";
  const std::string previous = "TB 397| 56  | 100| 18|0|2|- Credito precedente Euro";
  const std::vector<Case> cases = {
      {{-5000, 2}, {0, 2}, {"PT 490|85|        -50,00", "SFTahoma-Bold|8", generated, "SFCourier-Bold|8",
                            "PT 490|68|         50,00", "PT 490|50|        -50,00", "PT 490|30|        -50,00"}},
      {{12000, 2}, {2000, 2}, {"PT 490|85|        120,00", "SFTahoma-Bold|8", previous, "SFCourier-Bold|8",
                               "PT 490|68|         20,00", "PT 490|50|          0,00", "PT 490|30|        100,00"}},
      {{12000, 2}, {-3000, 2}, {"PT 490|85|        120,00", "SFTahoma-Bold|8", previous, "SFCourier-Bold|8",
                                "PT 490|68|          0,00", "PT 490|50|         30,00", "PT 490|30|        150,00"}},
  };
  // Grows with each case, since written() gives the lines of all the calls so far.
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    bill.bill.total = c.total;
    bill.bill.credit = c.credit;
    // A bill without lines: the totals row with zeros.
    WriteVatSummary(*print, bill, VatSums{});
    // Without groups the summary still writes its totals row, and the box follows it.
    expected = concat(concat(expected, {"PT 150|20|          0,00", "PT 200|20|          0,00",
                                        "PT 265|20|          0,00", "PT 315|20|          0,00"}),
                      c.box);
  }
  EXPECT_EQ(written(), expected);
}

}  // namespace
}  // namespace tavrel::printing
