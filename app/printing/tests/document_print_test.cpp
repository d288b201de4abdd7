// The document print driver on the real engine: the script's frame (the
// header lines, the template's options), the first print of a bill with
// its question, its number and its registration in the accounts, the
// reprint and the test print, two workstations numbering at once, a
// registration that fails, and the prints that stop before the renderer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "app/printing/document_print.h"
#include "app/printing/template_options.h"
#include "app/printing/tests/script_lines.h"

namespace tavrel::printing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDriverInstallation = "/opt/tavrel";

std::string bytes_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(TemplateOptions, EpItemsSetTheirValues) {
  const struct {
    const char* text;
    TemplateOptions options;
  } cases[] = {
      {"DB 1|1|1|1|0\r\n", {0, 0, 0, 0, 0, 0}},
      {"EP1|0|7\r\n", {1, 0, 7, 0, 0, 0}},
      {"EP5|5|5\r\nEP1\r\n", {1, 5, 5, 0, 0, 0}},  // a later item starts again at the first value
      {"EP2.5|3.5", {2, 4, 0, 0, 0, 0}},           // ties to the even neighbour
      {"EPx|9", {0, 9, 0, 0, 0, 0}},
      {"EP1|2,3", {1, 2, 0, 0, 0, 0}},             // a comma ends the item
      {"\"EP3|4,5\"", {3, 4, 0, 0, 0, 0}},         // quotes keep the comma inside the item
      {"PT 30|20|Totale,   EP6", {6, 0, 0, 0, 0, 0}},  // an item anywhere on a line, blanks skipped
      {"ep1|1", {0, 0, 0, 0, 0, 0}},               // the letters compared with case
      {"EP99999|-99999|1|2|3|4|5|6", {32767, -32768, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadTemplateOptions(c.text), c.options) << c.text;
}

class DocumentPrintTest : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    print_site = {site->data_folder(), kDriverInstallation};
    report = site->data_folder() + "/Report";
    // The site's own templates: the frame of each kind is not what these
    // tests look at.
    for (const char* name : {"Fattura", "Contratto", "Esazione", "Chiusura"})
      std::ofstream(report + "/" + name + ".txt", std::ios::binary) << "DB 20|20|555|802|0\r\n";
    site->state.OperatorCode = 3;
    // The demonstration company's reasons for invoices, credit notes and
    // losses, which the main window reads at login.
    site->state.CompanyRecord.azcaufat = 1;
    site->state.CompanyRecord.azcaunot = 2;
    site->state.CompanyRecord.azcauper = 3;
    ASSERT_EQ(run("insert into testboll (blidpro, bl_mese, bl_anno, blposiz, blnumfa, blalffa, bldatsc, bldatem,"
                  " bltippa, bltotbo, blidcon, blidute, blcredit) values (940001, 11, 2026, 10001, 0, 'Z',"
                  " '31122026', '10112026', 'P', 120.50, 940001, 1, 0);"),
              0);
  }

  std::int16_t run(const std::string& statement) {
    site->checker.TestoDal = statement;
    if (site->checker.Send() != 0) return -1;
    return site->checker.ExecStatement();
  }
  // Bills of series Z numbered 1 to `count` this year and 1 to 200 last
  // year.
  void number_series_z(int count) {
    ASSERT_EQ(run("integer i; for (i = 1; i <= " + std::to_string(count) +
                  "; i++) insert into testboll (bl_mese, bl_anno, blposiz, blnumfa, blalffa, bldatem, bltippa,"
                  " bltotbo, blidute) values (10, 2026, 10002, i, 'Z', '05032026', 'C', 10, 2);"
                  " for (i = 1; i <= 200; i++) insert into testboll (bl_mese, bl_anno, blposiz, blnumfa, blalffa,"
                  " bldatem, bltippa, bltotbo, blidute) values (10, 2025, 10002, i, 'Z', '05032025', 'C', 10, 2);"),
              0);
  }

  void print(std::string_view name, std::int32_t id) {
    PrintDocument(app, print_site, site->state, name, id);
    app.run_until_idle();
  }
  std::vector<std::string> script(const char* file = "Fa.txt") const {
    std::string text = bytes_of(report + "/" + file);
    const std::string folder = site->data_folder();
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "<SITE>");
    return testing::written_lines(text);
  }
  // The script's line that starts with `prefix`, "(none)" without one.
  std::string line_at(const std::string& prefix, const char* file = "Fa.txt") const {
    for (const std::string& line : script(file))
      if (line.starts_with(prefix)) return line;
    return "(none)";
  }
  std::string bill_row(int id) {
    const auto found = rows("select blnumfa, bltippa, bldatem, bldatpa from testboll where blidpro = " +
                            std::to_string(id) + ";");
    return found.size() == 1 ? found[0] : "(" + std::to_string(found.size()) + " rows)";
  }
  std::vector<std::string> movements(int id) {
    return rows("select ctidute, ctblpro, ctcauco, ctdatdo, ctdatre, ctimporto, ctcodop from mov__cnt where ctblpro = " +
                std::to_string(id) + ";");
  }

  PrintSite print_site;
  std::string report;
};

TEST_F(DocumentPrintTest, AnIdOfZeroPrintsTheHeaderAloneAndTheRendererStarts) {
  print("Fattura", 0);
  EXPECT_EQ(script(), (std::vector<std::string>{"FF", "PI<SITE>\\Report\\logofa.jpg | 28| 810| 0| 50| 27| 0| 0",
                                                "FT<SITE>\\Report\\Fattura.txt"}));
  ASSERT_EQ(driver.starter.started.size(), 1u);
  EXPECT_EQ(driver.starter.started[0].arguments,
            (std::vector<std::string>{std::string(kDriverInstallation) + "/stampa", report + "/Fa.txt"}));
  EXPECT_EQ(driver.starter.started[0].mode, brenvox::forms::WindowMode::minimized);
  EXPECT_FALSE(driver.starter.started[0].wait);
  EXPECT_EQ(site->state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
  EXPECT_TRUE(site->state.ReloginFlag);
}

TEST_F(DocumentPrintTest, WithoutAPdfViewerThePrintSaysWhereTheDocumentIsSaved) {
  driver.opener.pdf_viewer = false;
  expect_box("Nessun programma apre i file PDF su questo computer: il documento \xE8 salvato in " + report +
             "/Fa.txt.pdf");
  print("Fattura", 0);
  EXPECT_EQ(driver.starter.started.size(), 1u);
}

// A contract's template may leave out the receipt slip; each kind writes
// the script named after its first two letters.
TEST_F(DocumentPrintTest, TemplateOptionsAndScriptNamesOfTheCustomerDocuments) {
  std::ofstream(report + "/Contratto.txt", std::ios::binary) << "DB 20|20|555|802|0\r\nEP1|0|7\r\n";
  print("Contratto", 1);
  EXPECT_EQ(line_at("FT", "Co.txt"), "FT<SITE>\\Report\\Contratto.txt");
  EXPECT_EQ(line_at("FT<SITE>\\Report\\DocRic", "Co.txt"), "(none)");
  // The contract's page header: the supply's position and start date.
  EXPECT_EQ(line_at("PT 170|685|", "Co.txt"), "PT 170|685|10.001");
  print("Esazione", 1);
  EXPECT_EQ(script("Es.txt")[3], "FT<SITE>\\Report\\DocRic.txt");
  print("Chiusura", 0);
  EXPECT_EQ(script("Ch.txt").size(), 4u);
  EXPECT_EQ(driver.starter.started.size(), 3u);
}

TEST_F(DocumentPrintTest, AFirstPrintConfirmedNumbersAndRegistersTheBill) {
  number_series_z(41);
  expect_box("Confermi emissione fattura42/Z del 16/12/2026 ?", brenvox::MsgAnswer::ok);
  print("Fattura", 940001);
  EXPECT_EQ(bill_row(940001), "42|P|16/12/2026|");
  // An invoice paid through the postal account posts its total.
  EXPECT_EQ(movements(940001), (std::vector<std::string>{"1|940001|1|16/12/2026|16/12/2026|120,5|3"}));
  EXPECT_EQ(line_at("PT 345|829|"), "PT 345|829|42/Z");
  EXPECT_EQ(line_at("PT 375|829|"), "PT 375|829| del  16/12/2026");
  EXPECT_EQ(line_at("PT 540|829|"), "(none)");

  // The second print is a reprint: no question, the number it has.
  print("Fattura", 940001);
  EXPECT_EQ(line_at("PT 540|829|"), "PT 540|829|Ristampa");
  EXPECT_EQ(line_at("PT 345|829|"), "PT 345|829|42/Z");
  EXPECT_EQ(movements(940001).size(), 1u);
}

TEST_F(DocumentPrintTest, ACancelledFirstPrintIsATestPrintThatStoresNothing) {
  number_series_z(41);
  for (int round = 0; round < 2; ++round) {
    expect_box("Confermi emissione fattura42/Z del 16/12/2026 ?", brenvox::MsgAnswer::cancel);
    print("Fattura", 940001);
    EXPECT_EQ(line_at("PT 540|829|"), "PT 540|829|Prova di stampa");
    EXPECT_EQ(line_at("PT 345|829|"), "PT 345|829|0/Z");
    EXPECT_EQ(line_at("PT 375|829|"), "PT 375|829| del  16/12/2026");
  }
  EXPECT_EQ(bill_row(940001), "0|P|10/11/2026|");
  EXPECT_TRUE(movements(940001).empty());
}

// The question names the document's kind and, for an installment, its due
// date; credit notes and losses post a credit whatever the sign of their
// stored total.
TEST_F(DocumentPrintTest, KindsAskWithTheirWordAndPostTheirMovement) {
  const struct {
    const char* kind;
    const char* total;
    const char* question;
    std::vector<std::string> movements;
    const char* stored;
  } cases[] = {
      {"N", "-12.50", "Confermi emissione nota di credito1/Z del 16/12/2026 ?",
       {"1|940001|2|16/12/2026|16/12/2026|-12,5|3"}, "1|N|16/12/2026|16/12/2026"},
      {"Y", "-7.25", "Confermi emissione perdita su credito1/Z del 16/12/2026 ?",
       {"1|940001|3|16/12/2026|16/12/2026|-7,25|3"}, "1|Y|16/12/2026|"},
      {"X", "30.00", "Confermi emissione rata1/Z del 31/12/2026 ?", {}, "1|X|16/12/2026|"},
      {"C", "30.00", "Confermi emissione fattura1/Z del 16/12/2026 ?", {}, "1|C|16/12/2026|"},
      {"B", "30.00", "Confermi emissione fattura1/Z del 16/12/2026 ?",
       {"1|940001|1|16/12/2026|16/12/2026|30|3"}, "1|B|16/12/2026|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ASSERT_EQ(run(std::string("update testboll set bltippa = '") + c.kind + "', bltotbo = " + c.total +
                  ", blnumfa = 0, bldatpa = null where blidpro = 940001; delete from mov__cnt where ctblpro = 940001;"),
              0);
    expect_box(c.question, brenvox::MsgAnswer::ok);
    print("Fattura", 940001);
    EXPECT_EQ(movements(940001), c.movements);
    EXPECT_EQ(bill_row(940001), c.stored);
  }
  // Without a reason code for its kind the bill is numbered all the same
  // and posts nothing.
  site->state.CompanyRecord.azcaufat = 0;
  ASSERT_EQ(run("update testboll set bltippa = 'P', blnumfa = 0 where blidpro = 940001;"
                " delete from mov__cnt where ctblpro = 940001;"),
            0);
  expect_box("Confermi emissione fattura1/Z del 16/12/2026 ?", brenvox::MsgAnswer::ok);
  print("Fattura", 940001);
  EXPECT_EQ(bill_row(940001), "1|P|16/12/2026|");
  EXPECT_TRUE(movements(940001).empty());
}

TEST_F(DocumentPrintTest, InstallmentsOfAListedWorkAreaPrintAndRegisterAsInvoices) {
  ASSERT_EQ(run("update testboll set bltippa = 'X' where blidpro = 940001;"), 0);
  site->state.CurrentArea = "AREA1";
  print_site.installments_as_invoices_areas = {"AREA9", "AREA1"};
  expect_box("Confermi emissione fattura1/Z del 16/12/2026 ?", brenvox::MsgAnswer::ok);
  print("Fattura", 940001);
  EXPECT_EQ(bill_row(940001), "1|P|16/12/2026|");
  EXPECT_EQ(line_at("PT 288|829|"), "PT 288|829|Fattura numero");
}

// Two workstations confirm first prints of series Z at the same moment:
// while this one asks, another one numbers its own bill. This one's
// registration counts that number and the operator hears which it got.
TEST_F(DocumentPrintTest, TwoWorkstationsNumberingAtOnceGetConsecutiveNumbers) {
  number_series_z(41);
  ASSERT_EQ(run("insert into testboll (blidpro, bl_mese, bl_anno, blposiz, blnumfa, blalffa, bldatsc, bldatem,"
                " bltippa, bltotbo, blidcon, blidute, blcredit) values (940002, 11, 2026, 10002, 0, 'Z',"
                " '31122026', '10112026', 'C', 99, 940002, 2, 0);"),
            0);
  // The other workstation: its own session and program folder.
  records::ModuleState other;
  other.Corvinde1 = &site->checker;
  other.OperatorCode = 4;
  std::string pattern = (fs::temp_directory_path() / "other-workstation-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  fs::create_directory(pattern + "/Report");
  std::ofstream(pattern + "/Report/Fattura.txt", std::ios::binary) << "DB 20|20|555|802|0\r\n";
  const PrintSite other_site{pattern, kDriverInstallation};

  brenvox::forms::ExpectedBox question;
  question.text = "Confermi emissione fattura42/Z del 16/12/2026 ?";
  question.meanwhile = [&] { PrintDocument(app, other_site, other, "Fattura", 940002); };
  driver.boxes.expect(question);
  expect_box("Confermi emissione fattura42/Z del 16/12/2026 ?", brenvox::MsgAnswer::ok);
  expect_box("Il numero 42/Z \xE8 stato dato nel frattempo ad un altro documento: questo ha il numero 43/Z.");
  print("Fattura", 940001);
  fs::remove_all(pattern);

  EXPECT_EQ(bill_row(940002), "42|C|16/12/2026|");
  EXPECT_EQ(bill_row(940001), "43|P|16/12/2026|");
  EXPECT_EQ(line_at("PT 345|829|"), "PT 345|829|43/Z");
  EXPECT_EQ(rows("select count(*) from testboll where blalffa = 'Z' and bldatem >= '01012026' and blnumfa = 42;"),
            std::vector<std::string>{"1"});
}

// Another workstation printed the same bill while this one asked: the
// database refuses a second number, and the print becomes a test print
// that says why.
TEST_F(DocumentPrintTest, AFailedRegistrationGivesATestPrintAndSaysWhy) {
  brenvox::forms::ExpectedBox question;
  question.text = "Confermi emissione fattura1/Z del 16/12/2026 ?";
  question.meanwhile = [&] { ASSERT_EQ(run("update testboll set blnumfa = 77 where blidpro = 940001;"), 0); };
  driver.boxes.expect(question);
  brenvox::forms::ExpectedBox refusal;
  refusal.text = "Il documento id = 940001 ha gia' il numero 77";
  refusal.text_within = true;
  driver.boxes.expect(refusal);
  expect_box("Il documento non \xE8 stato numerato: viene stampato come prova di stampa.");
  print("Fattura", 940001);
  EXPECT_EQ(line_at("PT 540|829|"), "PT 540|829|Prova di stampa");
  EXPECT_EQ(line_at("PT 345|829|"), "PT 345|829|0/Z");
  EXPECT_EQ(bill_row(940001), "77|P|10/11/2026|");
  EXPECT_TRUE(movements(940001).empty());
  EXPECT_EQ(driver.starter.started.size(), 1u);
}

TEST_F(DocumentPrintTest, NoTemplateOrNoScriptFileStopsBeforeTheRenderer) {
  fs::remove(report + "/Chiusura.txt");
  expect_box("Manca il modello di stampa " + report + "/Chiusura.txt: il documento non viene stampato.");
  print("Chiusura", 1);
  fs::create_directory(report + "/Co.txt");
  expect_box("Non riesco a scrivere il file " + report + "/Co.txt: il documento non viene stampato.");
  print("Contratto", 1);
  EXPECT_TRUE(driver.starter.started.empty());
  EXPECT_EQ(site->state.Corvinde1->Tipo, brenvox::corvinde::tipo::kInteractive);
}

// Without the customer's row (no tariff category valid on the day) the
// bill has its frame and nothing else, and no number is given.
TEST_F(DocumentPrintTest, ABillWhoseCustomerRowIsMissingDrawsNothingAndIsNotNumbered) {
  ASSERT_EQ(run("update testboll set blidute = 999999 where blidpro = 940001;"), 0);
  print("Fattura", 940001);
  EXPECT_EQ(script(), (std::vector<std::string>{"FF", "PI<SITE>\\Report\\logofa.jpg | 28| 810| 0| 50| 27| 0| 0",
                                                "FT<SITE>\\Report\\Fattura.txt", "BT", "ET"}));
  EXPECT_EQ(bill_row(940001), "0|P|10/11/2026|");
}

}  // namespace
}  // namespace tavrel::printing
