// The print-script writer: the document header's logo and template lines
// for every document kind, the page header's layouts, the bill's page
// break and the right-aligned numbers, read back from the script file; and
// the shipped templates' installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/printing/document_header.h"
#include "app/printing/page_header.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "app/printing/print_templates.h"
#include "app/printing/tests/script_lines.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

// The result is dereferenced unchecked, so callers pass only real calendar dates; "no date" is
// made with date_serial(0) instead.
FormValue date(int year, int month, int day) { return *FormValue::date({year, month, day}); }

// Gives each test a temporary site of its own, so that whole scripts can be compared line by line:
// a test fills values, a writer puts them into a script under this site, and the lines are read
// back from the file. Expected paths are built from site.data_folder because its name differs on
// each run.
class PrintWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "print-writer-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, which is why the pattern is a mutable
    // string. The ASSERT leaves SetUp before an unmade folder can become the site's.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    site.data_folder = pattern;
    // mkdtemp makes only the outer folder. The installation test passes Report to the installer as
    // an existing folder.
    std::filesystem::create_directory(site.data_folder + "/Report");
  }
  void TearDown() override { std::filesystem::remove_all(site.data_folder); }

  template <class Write>
  std::vector<std::string> lines_of(Write write) {
    // Each call uses the same file name, and some tests call this several times. Comparing whole
    // line lists therefore also requires that a new script starts empty and does not append to the
    // last one.
    PrintScript script(site, "Te.txt");
    EXPECT_TRUE(script.is_open());
    write(script);
    // written_lines closes the script before it reads, so the lines are those that reached the
    // file, each with its CR LF checked.
    return testing::written_lines(script);
  }
  std::vector<std::string> header_lines(const PageHeaderValues& values) {
    return lines_of([&](PrintScript& s) { WritePageHeader(s, company, values); });
  }

  PrintSite site;
  // Stays as constructed unless a test fills it, which must happen before header_lines is called,
  // since that passes it on to the writer.
  records::CompanyFields company;
};

// The kind selects both the logo and the templates. Fattura and Utenti take the small logo and the
// other kinds the large one. The match is case-sensitive: "fattura" and the empty kind fall
// through to the large logo with no template line at all.
TEST_F(PrintWriter, DocumentHeaderNamesTheLogoAndTemplatesOfEveryKind) {
  const std::string small = "PI" + site.data_folder + "\\Report\\logofa.jpg | 28| 810| 0| 50| 27| 0| 0";
  const std::string large = "PI" + site.data_folder + "\\Report\\logo.jpg | 28| 722| 0| 255| 88| 0| 0";
  // The folder follows FT with no blank between, and the parts below it are joined with
  // backslashes, even though the site's own path uses slashes.
  auto t = [this](const char* name) { return "FT" + site.data_folder + "\\Report\\" + name; };
  struct Case {
    const char* name;
    TemplateOptions options;
    std::vector<std::string> lines;
  };
  // The options matter for the contract: with 1, 0, 7 at the front it loses DocRic.txt, which it
  // has with all zeros. Chiusura keeps DocRic.txt even when its first option is 1.
  const Case cases[] = {
      {"Fattura", {}, {small, t("Fattura.txt")}},
      {"Contratto", {}, {large, t("Contratto.txt"), t("DocRic.txt")}},
      {"Contratto", {1, 0, 7, 0, 0, 0}, {large, t("Contratto.txt")}},
      {"Chiusura", {1}, {large, t("Chiusura.txt"), t("DocRic.txt")}},
      {"Esazione", {}, {large, t("Esazione.txt"), t("DocRic.txt")}},
      {"Estratto", {}, {large, t("Estratto.txt")}},
      {"Diffida", {}, {large, t("Diffida.txt")}},
      {"Utenti", {}, {small, t("Scheda.txt")}},
      {"Rateizzazione", {}, {large, t("Rate.txt"), t("DocRic.txt")}},
      {"Ricevuta", {}, {large, t("Ricevuta.txt")}},
      {"fattura", {}, {large}},
      {"", {}, {large}},
  };
  for (const Case& c : cases) {
    // Option 0 goes into the message because Contratto appears twice, and its name alone would not
    // tell which case failed.
    EXPECT_EQ(lines_of([&](PrintScript& s) { WriteDocumentHeader(s, c.name, c.options); }), c.lines)
        << c.name << " option 0 " << c.options[0];
  }
}

// A customer as the bill and the card hand it over.
PageHeaderValues customer(const char* kind) {
  // The values are chosen to exercise trimming, cutting and grouping: the street and the use have
  // blanks around them, two codes are too long, and the numbers pass a thousand. Status, due date
  // and minimum correction are left unset for the tests that need them.
  PageHeaderValues v;
  v.number = 1234;
  v.series = "A";
  v.document_date = date(2024, 3, 5);
  v.name = "ROSSI MARIO";
  v.street = " VIA ROMA ";
  v.house_number = "12";
  v.staircase = "B";
  v.interior = "3";
  v.postal_code = "25100";
  v.municipality = "BRESCIA";
  v.province = "BS";
  // Eighteen characters, of which the layouts print the first sixteen: RSSMRA80A01B157X.
  v.fiscal_code = "RSSMRA80A01B157XYZ";
  // Seventeen digits, of which the layouts print the first fifteen: 012345678901234.
  v.vat_number = "01234567890123456";
  // kind chooses the layout and title_word the heading inside it. They start out equal, and the
  // variant cases change one without the other.
  v.kind = kind;
  v.title_word = kind;
  v.customer_code = 10001;
  v.period = "01/01/2024 - 29/02/2024";
  v.annual_minimum = 50;
  v.use = " DOMESTICO ";
  v.dwelling_units = 2;
  v.supply_note = "ALBERGO";
  return v;
}

// Pins the full bill heading, including the order of its lines: the company block in size 6, then
// size 8 for the status, title and customer, and last the Courier font left selected for what the
// bill writes next.
TEST_F(PrintWriter, BillPageHeaderWritesCompanyTitleNumberAndCustomer) {
  company.AziRs = "ACQUE SPA ";
  company.AziIn = "VIA PO 1";
  company.azicp = "25100";
  company.azict = "BRESCIA";
  company.azipv = "BS";
  company.azitf = "030 1";
  company.azipi = "0001";
  company.azifx = "030 2";
  company.azime = "a@b.it";
  PageHeaderValues v = customer("Fattura");
  v.status = "Ristampa";
  // The list is compared whole, so an added, missing or moved line fails too. Number and series
  // join as 1.234/A, the customer code is grouped to 10.001, and the blanks around the company
  // name, street and use are gone.
  EXPECT_EQ(header_lines(v), (std::vector<std::string>{
                                 "SFTahoma-Bold|6",
                                 "PT 80|829|ACQUE SPA",
                                 "PT 80|819|VIA PO 1",
                                 "PT 80|809|25100 BRESCIA BS",
                                 "PT 30|10|ACQUE SPA  P.I. 0001  TEL. 030 1  FAX  030 2  e-mail: a@b.it",
                                 "SFTahoma-Bold|8",
                                 "PT 540|829|Ristampa",
                                 "PT 288|829|Fattura numero",
                                 "PT 345|829|1.234/A",
                                 "PT 375|829| del  05/03/2024",
                                 "PT 288|815|Codice cliente ",
                                 "PT 337|815|10.001",
                                 "PT 380|815|Periodo di fornitura: 01/01/2024 - 29/02/2024",
                                 "PT 30|785|I nostri servizi  sono forniti a: ROSSI MARIO",
                                 "PT 30|773|Il Suo codice fiscale/p.IVA e': RSSMRA80A01B157X / 012345678901234",
                                 "PT 30|760|L'acqua viene fornita per uso: DOMESTICO",
                                 "PT 280|760|per un numero di unita' abitative di: 2",
                                 "PT 450|760|Minimo annuo: 50",
                                 "PT 30|745|Il luogo di fornitura e' in : ",
                                 "PT 115|745|VIA ROMA   12   Scala:B   Int:3 -  25100   BRESCIA  (BS)",
                                 "PT 115|733|ALBERGO",
                                 "SFCourier-Bold|8",
                             }));
}

// One line of a page header, found by its position prefix; "(none)" when
// the header has no such line.
std::string line_at(const std::vector<std::string>& lines, const std::string& prefix) {
  // The first match wins, so a prefix should carry both coordinates up to the second bar to single
  // out one line.
  for (const std::string& line : lines)
    if (line.starts_with(prefix)) return line;
  // A fixed text in place of an empty one lets the case tables expect a missing line with the same
  // comparison as a present one.
  return "(none)";
}

// Each case alters one aspect of the bill's customer and looks at the single line it affects, so a
// failure names the rule that changed.
TEST_F(PrintWriter, PageHeaderVariantsByKindAndValue) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and may work only on
    // the values handed to them.
    void (*change)(PageHeaderValues&);
    const char* prefix;
    const char* line;
  };
  // Absent values act in two ways. A blank status or a zero date drops its whole line, whereas
  // zero dwelling units keep the caption and leave out the number. A minimum correction of 1
  // prints "No" for the annual minimum, while 2 still prints the 50.
  const Case cases[] = {
      {"empty series: no slash", [](PageHeaderValues& v) { v.series = "  "; }, "PT 345|829|", "PT 345|829|1.234"},
      {"no due date set", [](PageHeaderValues&) {}, "PT 440|829|", "(none)"},
      {"due date", [](PageHeaderValues& v) { v.due_date = date(2024, 4, 30); }, "PT 440|829|",
       "PT 440|829| Scadenza 30/04/2024"},
      {"zero date is no date", [](PageHeaderValues& v) { v.document_date = FormValue::date_serial(0); },
       "PT 375|829|", "(none)"},
      {"credit note title", [](PageHeaderValues& v) { v.title_word = "Nota"; }, "PT 288|829|",
       "PT 288|829|Nota Credito n."},
      {"loss title", [](PageHeaderValues& v) { v.title_word = "Perdita"; }, "PT 288|829|",
       "PT 288|829|Perdita/Cred n."},
      {"installment title", [](PageHeaderValues& v) { v.title_word = "Rata"; }, "PT 288|829|",
       "PT 288|829|Rata numero"},
      {"unknown title word", [](PageHeaderValues& v) { v.title_word = "Utenti"; }, "PT 288|829|", "(none)"},
      {"no status", [](PageHeaderValues& v) { v.status = " "; }, "PT 540|829|", "(none)"},
      {"minimum correction 1", [](PageHeaderValues& v) { v.minimum_correction = 1; }, "PT 450|760|",
       "PT 450|760|Minimo annuo: No"},
      {"minimum correction 2", [](PageHeaderValues& v) { v.minimum_correction = 2; }, "PT 450|760|",
       "PT 450|760|Minimo annuo: 50"},
      {"no dwelling units", [](PageHeaderValues& v) { v.dwelling_units = 0; }, "PT 280|760|",
       "PT 280|760|per un numero di unita' abitative di: "},
      {"no staircase, no interior",
       [](PageHeaderValues& v) {
         // The labels vanish with their values but the blanks between the parts remain: three
         // before Scala, three before Int and one before the dash make the seven after the 12.
         v.staircase = " ";
         v.interior = "";
       },
       "PT 115|745|", "PT 115|745|VIA ROMA   12       -  25100   BRESCIA  (BS)"},
      {"the card shows the number as its code",
       [](PageHeaderValues& v) {
         // On the card, the code's place shows the number, 1.234, and not the customer code
         // 10.001.
         v.kind = "Utenti";
         v.title_word = "Utenti";
       },
       "PT 337|815|", "PT 337|815|1.234"},
      {"the card has no period", [](PageHeaderValues& v) { v.kind = "Utenti"; }, "PT 380|815|", "(none)"},
      {"the card has no number line", [](PageHeaderValues& v) { v.kind = "Utenti"; }, "PT 345|829|", "(none)"},
      {"the card has no company block", [](PageHeaderValues& v) { v.kind = "Utenti"; }, "SFTahoma-Bold|6",
       "(none)"},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that one case's change does not carry over into the next.
    PageHeaderValues v = customer("Fattura");
    c.change(v);
    EXPECT_EQ(line_at(header_lines(v), c.prefix), c.line) << c.what;
  }
}

// Covers the layouts that have no company block, and the cleaning of texts that would otherwise
// break the script's line format.
TEST_F(PrintWriter, ContractClosingAndReceiptBlocks) {
  PageHeaderValues contract = customer("Contratto");
  // Fifty letters, two more than the contract prints: the expected line holds 48.
  contract.name = std::string(50, 'N');
  // Here the series is a line of its own, "/A", and not joined to the number as on the bill. Its
  // position is written with a blank, "PT 213| 685|", and the match is exact.
  EXPECT_EQ(header_lines(contract),
            (std::vector<std::string>{"PT 170|685|1.234", "PT 213| 685|/A", "PT 330|685|05/03/2024",
                                      "PT 150|660|" + std::string(48, 'N'), "PT 310|540|BRESCIA",
                                      "PT 40|520|VIA ROMA", "PT 243|520|12", "PT 310|520|B", "PT 380|520|3",
                                      "PT 120|620|RSSMRA80A01B157X", "PT 330|620|012345678901234"}));
  contract.document_date = FormValue::date_serial(0);
  contract.series = "";
  EXPECT_EQ(line_at(header_lines(contract), "PT 330|685|"), "(none)");
  // The prefix stops at the first bar because the blank after it would defeat the usual "x|y|"
  // form, and the check would then find nothing in any case.
  EXPECT_EQ(line_at(header_lines(contract), "PT 213|"), "(none)");

  // Both kinds share one layout, which prints neither the series nor the date although the
  // customer has both.
  for (const char* kind : {"Chiusura", "Esazione"}) {
    EXPECT_EQ(header_lines(customer(kind)),
              (std::vector<std::string>{"PT 165|560|1.234", "PT 130|620|ROSSI MARIO", "PT 390|560|BRESCIA",
                                        "PT 40|540|VIA ROMA", "PT 240|540|12", "PT 260|540|B", "PT 280|540|3",
                                        "PT 120|580|RSSMRA80A01B157X", "PT 330|580|012345678901234"}))
        << kind;
  }

  // A name that holds a line break stays on its own line.
  PageHeaderValues broken = customer("Chiusura");
  // Each CR and each LF becomes one blank, hence two blanks after ROSSI and one after FF. Left as
  // they were, they would put FF on a line of its own, where it is the command that starts a new
  // page.
  broken.name = "ROSSI\r\nFF\nMARIO";
  EXPECT_EQ(line_at(header_lines(broken), "PT 130|620|"), "PT 130|620|ROSSI  FF MARIO");
  // A "|" inside a text stays in the text, as a broken bar, instead of
  // ending it and giving the rest as the text's angle; a box keeps its
  // six values.
  broken.name = "ROSSI|90|MARIO";
  // The literal is split because a hex escape takes in every hex digit that follows: without the
  // break, the 9 and 0 would become part of \xA6.
  EXPECT_EQ(line_at(header_lines(broken), "PT 130|620|"), "PT 130|620|ROSSI\xA6" "90\xA6MARIO");
  // The six bars after the box's values remain separators, and only the seventh, inside the text
  // A|B, is replaced.
  EXPECT_EQ(lines_of([](PrintScript& s) { s.write("TB 290|300|100|10|0|2|A|B"); }),
            std::vector<std::string>{"TB 290|300|100|10|0|2|A\xA6" "B"});
  // In a font line the bar separates the name from the size, so it has to pass through unchanged.
  EXPECT_EQ(lines_of([](PrintScript& s) { s.write("SFTahoma-Bold|8"); }), std::vector<std::string>{"SFTahoma-Bold|8"});

  // The receipt writes its status before it selects its own font, and leaves out the series, date
  // and codes.
  PageHeaderValues receipt = customer("Ricevuta");
  receipt.status = "Prova di stampa";
  EXPECT_EQ(header_lines(receipt),
            (std::vector<std::string>{"PT 540|829|Prova di stampa", "SFTimes-Roman|8", "PT 365|790|1.234",
                                      "PT 385|775|ROSSI MARIO", "PT 385|760|VIA ROMA", "PT 360|745|12",
                                      "PT 460|745|B", "PT 530|745|3", "PT 385|730|BRESCIA"}));
  // A kind without a layout writes only its status.
  PageHeaderValues other = customer("Estratto");
  other.status = "Ristampa";
  EXPECT_EQ(header_lines(other), std::vector<std::string>{"PT 540|829|Ristampa"});
}

// The number passed in is that of the page being closed: 3 goes at its foot, and 4 on the page
// that follows. ET comes before FF, and BT only after the logo and template lines, so the new
// page's frame is drawn outside the text block.
TEST_F(PrintWriter, PageBreakNumbersTheClosedAndTheNextPage) {
  const TemplateOptions options{};
  EXPECT_EQ(lines_of([&](PrintScript& s) { WritePageBreak(s, 3, options); }),
            (std::vector<std::string>{"PT 505|32|segue-->", "PT 540|8|Pag. 3", "ET", "FF",
                                      "PI" + site.data_folder + "\\Report\\logofa.jpg | 28| 810| 0| 50| 27| 0| 0",
                                      "FT" + site.data_folder + "\\Report\\Fattura.txt", "BT", "PT 540|8|Pag. 4"}));
}

TEST_F(PrintWriter, TemplatesAreInstalledWithoutReplacingASitesOwn) {
  // Opened in binary so that the CR LF pairs and any zero byte arrive as they are on disk.
  auto bytes_of = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string folder = site.data_folder + "/Report";
  std::string error;
  ASSERT_TRUE(install_print_templates(folder, &error)) << error;
  const std::string shipped = bytes_of(folder + "/Scheda.txt");
  // Finding BT between two CR LF pairs shows that the line ends survived installation and that the
  // command stands alone on its line.
  EXPECT_NE(shipped.find("\r\nBT\r\n"), std::string::npos);
  EXPECT_EQ(shipped.find('\0'), std::string::npos);

  // The temporary stream closes at the end of this statement, so the site's own text is on disk
  // before the second installation looks at it.
  std::ofstream(folder + "/Scheda.txt", std::ios::binary) << "DB 1|1|1|1|0\r\n";
  // A template that already exists is no error: the call still succeeds and leaves the file's
  // bytes alone.
  ASSERT_TRUE(install_print_templates(folder, &error)) << error;
  EXPECT_EQ(bytes_of(folder + "/Scheda.txt"), "DB 1|1|1|1|0\r\n");

  // A file where the folder should be.
  std::ofstream(site.data_folder + "/Blocked", std::ios::binary) << "x";
  // Blocked is a regular file, so no template can be created beneath it. The call must return
  // false and give a reason.
  EXPECT_FALSE(install_print_templates(site.data_folder + "/Blocked", &error));
  EXPECT_NE(error, "");
}

// The text is exactly as wide as the mask, so columns line up on the right. The mask's comma and
// point come out swapped, in the Italian manner.
TEST(PrintFormats, FormatRightPadsOrCutsToTheMask) {
  struct Case {
    double value;
    const char* mask;
    const char* text;
  };
  const Case cases[] = {
      {1234.5, "###,###,##0.00", "      1.234,50"},
      {0, "###,###,##0.00", "          0,00"},
      {-12.5, "##0.00", "-12,50"},
      {123456789012.5, "###,###,##0.00", "456.789.012,50"},
      {1234567.891, "###,###,##0.00", "  1.234.567,89"},
      {7, "##", " 7"},
      {0, "##", "  "},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatRight(c.value, c.mask), c.text) << c.value << " " << c.mask;
}

// A year from a grid cell or a cash-desk column prints as four digits,
// whether the cell groups it or aligns it.
TEST(PrintFormats, YearTextKeepsOnlyTheYearsDigits) {
  // Points and blanks are dropped, and other characters stay: "M1" comes back whole, so this is
  // not a filter for digits.
  const struct {
    const char* shown;
    const char* printed;
  } cases[] = {{"2026", "2026"}, {"2.026", "2026"}, {" 2026", "2026"}, {"", ""}, {"M1", "M1"}};
  for (const auto& c : cases) EXPECT_EQ(year_text(c.shown), c.printed) << c.shown;
}

}  // namespace
}  // namespace tavrel::printing
