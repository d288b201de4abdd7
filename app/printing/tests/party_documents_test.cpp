// The bodies of the contract, collection-change and closing documents on the
// real engine: the look-ups of a customer's codes (a quote in a code
// included), the name blocks of each document, the contract's corrected
// minimum, and its amounts with their exact VAT and totals.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/testing/demo_site_fixture.h"
#include "app/printing/document_print.h"
#include "app/printing/party_documents.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;
using brenvox::controls::Decimal;

// CHAR columns come back padded to their width; the blocks print them so.
std::string party_padded(std::string text, std::size_t width) {
  // resize pads but also cuts: "ISEO" at 35 gains 31 blanks, while a text longer than the width
  // would lose its tail, so the width has to be the column's own.
  text.resize(width, ' ');
  return text;
}

// The tests hand a CustomerRow or a customer's id to the function under test through script_lines,
// which gives it a DocumentPrint on a real script file, and compare the lines or the look-ups that
// come back. Coordinates and padding are part of the compared text, so a block moved by one unit
// fails.
class PartyDocuments : public master_data::testing::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    print_site = {site->data_folder(), "/opt/tavrel", {}};
    site->state.Corvinde1->Tipo = 1;  // batch mode, as while a document prints
    // The contract prints this name at "PT 100|580|", and the expected list of the blocks test
    // repeats it letter for letter.
    site->state.CompanyRecord.AziRs = "ACQUE DEL SEBINO SPA";
    // VAT codes of the contract amounts by their grouping letters.
    execute(
        "insert into tabiva (codice, descri, aliquo, raggru) values (21, 'IVA 21%', 21.00, 'N');"
        "insert into tabiva (codice, descri, aliquo, raggru) values (11, 'IVA 10%', 10.00, 'N');"
        "insert into tabiva (codice, descri, aliquo, raggru) values (12, 'ESENTE', 0.00, 'E');"
        "insert into tabiva (codice, descri, aliquo, raggru) values (13, 'FUORI CAMPO', 0.00, 'I');"
        "insert into ana__com (cocodic, codescr, cosigpr) values ('A''B', 'CODICE CON APICE', 'XX');");
  }

  // Sends the text and then runs it; one text may hold several statements, as the five inserts of
  // SetUp do. An ASSERT leaves just this function: when it fails in a test's body, the failure is
  // recorded and the test goes on with the data as they were.
  void execute(const std::string& text) {
    site->checker.TestoDal = text;
    ASSERT_EQ(site->checker.Send(), 0) << text;
    ASSERT_EQ(site->checker.ExecStatement(), 0) << text;
  }

  // The lines that `write` puts into a fresh script.
  template <typename Write>
  std::vector<std::string> script_lines(Write write) {
    // Calls within one test reuse the same file name, so comparing whole lists relies on the file
    // starting empty at each call.
    PrintScript script(print_site, "Co.txt");
    DocumentPrint print{app, print_site, site->state, script};
    write(print);
    // The script is closed before it is read, so that buffered lines have reached the file. This
    // is an EXPECT because ASSERT returns without a value, which a function returning a vector
    // cannot do.
    EXPECT_TRUE(script.close());
    std::ifstream in(script.path(), std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> lines;
    // Cuts the text at each CR LF and drops the pair. What follows the last pair is not returned,
    // so a line written without its ending would be missing from the result.
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(text.substr(at, end - at));
    return lines;
  }

  // ReadPartyLookups needs a DocumentPrint, and script_lines is what builds one. The lines it
  // returns are ignored; the answer comes out through the captured variable.
  PartyLookups lookups_of(const CustomerRow& customer) {
    PartyLookups found;
    script_lines([&](DocumentPrint& print) { found = ReadPartyLookups(print, customer); });
    return found;
  }

  // A customer born in Iseo, of type "DITTA", whose mail goes to Brescia.
  static CustomerRow customer() {
    CustomerRow c;
    c.use = "DOMESTICO RESIDENTE";
    c.birth_date = *FormValue::date({1961, 4, 7});
    c.birth_place_code = "017085";
    c.customer_type = 2;
    c.dwelling_units = 3;
    c.recipient_name = "BONETTI MARIA";
    // The blanks around the street and after the house number, staircase and interior are there to
    // be trimmed: the blocks must print "VIA TRIESTE 12", "12", "B" and "4".
    c.recipient_street = " VIA TRIESTE 12 ";
    c.recipient_house_number = "12 ";
    c.recipient_staircase = "B ";
    c.recipient_interior = "4 ";
    c.recipient_postal_code = "25121";
    c.recipient_municipality_code = "017029";
    c.annual_minimum = 100;
    c.supply_end = *FormValue::date({2026, 6, 30});
    c.meter_serial = "VS100003";
    // 20 units with two decimals are 0.20, which counts as a share: the minimum of 100 less 20%
    // gives the 80,00 of the contract's list.
    c.minimum_correction = {20, 2};
    return c;
  }

  PrintSite print_site;
};

// The codes are looked up independently: in the last case both place codes find nothing, while
// type 1 still gives "PRIVATO".
TEST_F(PartyDocuments, LookupsFindTheCodesAndLeaveTextsEmptyOtherwise) {
  struct Case {
    const char* what;
    const char* birth_place_code;
    std::int32_t type;
    const char* recipient_code;
    PartyLookups expected;
  };
  // "A'B" is the code that SetUp stores by doubling its quote, so finding it again shows that the
  // look-up quotes its literal the same way. Found texts are expected with their column's padding,
  // except the two-letter province, which fills its width.
  const Case cases[] = {
      {"all found",
       "017085",
       2,
       "017029",
       {party_padded("ISEO", 35), party_padded("DITTA", 30), party_padded("BRESCIA", 35), "BS"}},
      {"none found", "999999", 99, "", {}},
      {"a quote in a code of the table",
       "A'B",
       3,
       "A'B",
       {party_padded("CODICE CON APICE", 35), party_padded("ENTE PUBBLICO", 30), party_padded("CODICE CON APICE", 35),
        "XX"}},
      // The quote stays inside the literal: no other row, no failed statement.
      {"a quote that would end the literal",
       "' or cocodic<>'",
       1,
       "x' or 1==1 or cocodic=='",
       {"", party_padded("PRIVATO", 30), "", ""}},
  };
  for (const Case& c : cases) {
    // A fresh row for each case, so that no code is left over from the case before.
    CustomerRow row;
    row.birth_place_code = c.birth_place_code;
    row.customer_type = c.type;
    row.recipient_municipality_code = c.recipient_code;
    const PartyLookups found = lookups_of(row);
    EXPECT_EQ(found.birth_place, c.expected.birth_place) << c.what;
    EXPECT_EQ(found.customer_type, c.expected.customer_type) << c.what;
    EXPECT_EQ(found.recipient_municipality, c.expected.recipient_municipality) << c.what;
    EXPECT_EQ(found.recipient_province, c.expected.recipient_province) << c.what;
  }
}

TEST_F(PartyDocuments, EachDocumentWritesItsNameBlocksAtItsPlaces) {
  // Look-ups given by hand keep the code tables out of this test. The blanks around " BRESCIA "
  // must go before the province is added, giving "BRESCIA (BS)".
  const PartyLookups lookups{"ISEO", "DITTA", " BRESCIA ", "BS"};
  // Sixteen lines, with the corrected minimum at index 14; the minimum's own test picks it by that
  // index, so a line added or removed before it must be followed there. Numbers are padded on the
  // left: the 3 dwelling units to 7 characters, the minimum to 10.
  const std::vector<std::string> contract{
      "PT 100| 640|ISEO",
      "PT 250| 640|07/04/1961",
      "PT 40| 460|BONETTI MARIA",
      "PT 80|420|BRESCIA (BS)",
      "PT 300|420|25121",
      "PT 40|440|VIA TRIESTE 12",
      "PT 243|440|12",
      "PT 310|440|B",
      "PT 380|440|4",
      "PT 100|580|ACQUE DEL SEBINO SPA",
      "PT 310|560|DOMESTICO RESIDENTE",
      "PT 105|540|      3",
      "PT 200|600|DITTA",
      "PT 150|380|DOMESTICO RESIDENTE",
      "PT 450|380|     80,00",
      "PT 150|400|VS100003",
  };
  const std::vector<std::string> closing{
      "PT 100| 600|ISEO",
      "PT 250| 600|07/04/1961",
      "PT 40| 480|BONETTI MARIA",
      "PT 80|440|BRESCIA (BS)",
      "PT 300|440|25121",
      "PT 40|460|VIA TRIESTE 12",
      "PT 243|460|12",
      "PT 310|460|B",
      "PT 380|460|4",
      "PT 150|520|30/06/2026",
  };
  struct Case {
    const char* name;
    const std::vector<std::string>& expected;
  };
  // The collection change and the closing share one list. The bill's list is empty: for that name
  // the function must write nothing.
  for (const Case& c : {Case{"Contratto", contract}, Case{"Esazione", closing}, Case{"Chiusura", closing},
                        Case{"Fattura", {}}}) {
    EXPECT_EQ(script_lines([&](DocumentPrint& p) { WritePartyBlocks(p, c.name, customer(), lookups); }), c.expected)
        << c.name;
  }
}

TEST_F(PartyDocuments, MissingDatesAreNotPrinted) {
  CustomerRow c = customer();
  // Serial 0 stands for a missing date. The two dates then differ: the birth date loses its whole
  // line, while the end of the supply keeps its line with an empty text, so the closing has 9
  // lines instead of 10.
  c.birth_date = FormValue::date_serial(0);
  c.supply_end = FormValue::date_serial(0);
  const PartyLookups lookups{"ISEO", "", "", ""};
  const auto contract = script_lines([&](DocumentPrint& p) { WritePartyBlocks(p, "Contratto", c, lookups); });
  // Asserted first because the indexing below would read past the end of a shorter list.
  ASSERT_GE(contract.size(), 3u);
  EXPECT_EQ(contract[0], "PT 100| 640|ISEO");
  EXPECT_EQ(contract[1], "PT 40| 460|BONETTI MARIA");
  // With no municipality and no province, the separating blank and the brackets still print.
  EXPECT_EQ(contract[2], "PT 80|420| ()");
  const auto closing = script_lines([&](DocumentPrint& p) { WritePartyBlocks(p, "Chiusura", c, lookups); });
  ASSERT_EQ(closing.size(), 9u);
  EXPECT_EQ(closing[1], "PT 40| 480|BONETTI MARIA");
  EXPECT_EQ(closing.back(), "PT 150|520|");
}

TEST_F(PartyDocuments, CorrectedMinimumTakesAQuantityOrAShareOff) {
  struct Case {
    Decimal correction;
    const char* line;
  };
  // Up to and including 1.00 the correction is a share, above that a quantity. 1.00 takes the
  // whole 100 off, where as a quantity it would leave 99,00; 30.00 leaves 70,00; 1.25 leaves
  // 98,75, where as a share it would go below zero.
  const Case cases[] = {
      {{20, 2}, "PT 450|380|     80,00"},  // a share
      {{3000, 2}, "PT 450|380|     70,00"},  // a quantity
      {{100, 2}, "PT 450|380|      0,00"},   // no minimum at all
      {{0, 2}, "PT 450|380|    100,00"},
      {{125, 2}, "PT 450|380|     98,75"},  // just above 1: a quantity
  };
  for (const Case& c : cases) {
    CustomerRow row = customer();
    row.minimum_correction = c.correction;
    const auto lines = script_lines([&](DocumentPrint& p) { WritePartyBlocks(p, "Contratto", row, {}); });
    // The look-ups are empty here and sixteen lines are still expected: an empty text keeps its
    // line, so the minimum stays at index 14.
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[14], c.line) << c.correction.units;
  }
}

TEST_F(PartyDocuments, ContractAmountsCarryExactVatAndTotals) {
  struct Case {
    const char* what;
    const char* values;  // utimpor, utiva_1, utdepca, utiva_2, utpoliz, utiva_3
    // An amount whose code finds no VAT row counts as zero in the totals too: the 500.00 under
    // code 99 does not reach the final sum.
    std::vector<std::string> expected;
  };
  // The rows at 300, 280 and 260 hold amount, rate and VAT; 240 holds the two column totals and
  // 210 their sum. VAT is rounded by row before it is added: 12.35 and 0.05 at 10% give 1.24 +
  // 0.01 = 1.25, where the unrounded parts would add up to 1.24.
  const Case cases[] = {
      {"works, exempt deposit, policy",
       "utimpor = 1000.00, utiva_1 = 11, utdepca = 150.00, utiva_2 = 12, utpoliz = 33.33, utiva_3 = 21",
       {"TB 290|300|100|10|0|2|      1.000,00", "TB 390|300|40|10|0|2|10", "TB 440|300|90|10|0|2|        100,00",
        "TB 290|280|100|10|0|2|        150,00", "TB 390|280|40|10|0|2|0", "TB 440|280|90|10|0|2|          0,00",
        // 33.33 at 21 is 699.93 cents.
        "TB 290|260|100|10|0|2|         33,33", "TB 390|260|40|10|0|2|21", "TB 440|260|90|10|0|2|          7,00",
        "TB 290|240|100|10|0|2|      1.183,33", "TB 440|240|90|10|0|2|        107,00",
        "TB 350|210|150|15|0|2|      1.290,33"}},
      {"exact half cents go up; an 'I' amount joins the amounts",
       "utimpor = 12.35, utiva_1 = 11, utdepca = 0.05, utiva_2 = 11, utpoliz = 7.00, utiva_3 = 13",
       {"TB 290|300|100|10|0|2|         12,35", "TB 390|300|40|10|0|2|10", "TB 440|300|90|10|0|2|          1,24",
        "TB 290|280|100|10|0|2|          0,05", "TB 390|280|40|10|0|2|10", "TB 440|280|90|10|0|2|          0,01",
        "TB 290|260|100|10|0|2|          7,00", "TB 390|260|40|10|0|2|0", "TB 440|260|90|10|0|2|          0,00",
        "TB 290|240|100|10|0|2|         19,40", "TB 440|240|90|10|0|2|          1,25",
        "TB 350|210|150|15|0|2|         20,65"}},
      {"a VAT code not in the table: no row, zeros",
       "utimpor = 500.00, utiva_1 = 99, utdepca = null, utiva_2 = null, utpoliz = null, utiva_3 = null",
       {"TB 290|300|100|10|0|2|          0,00", "TB 390|300|40|10|0|2|0", "TB 440|300|90|10|0|2|          0,00",
        "TB 290|280|100|10|0|2|          0,00", "TB 390|280|40|10|0|2|0", "TB 440|280|90|10|0|2|          0,00",
        "TB 290|260|100|10|0|2|          0,00", "TB 390|260|40|10|0|2|0", "TB 440|260|90|10|0|2|          0,00",
        "TB 290|240|100|10|0|2|          0,00", "TB 440|240|90|10|0|2|          0,00",
        "TB 350|210|150|15|0|2|          0,00"}},
  };
  // 10003 is the customer's position, not the id. The id found goes as text into the update and as
  // a number into the call.
  const std::string id = row("select iuteid from ana__ute where utposiz == 10003;");
  for (const Case& c : cases) {
    // WriteContractAmounts gets the id alone and reads the amounts from the database, so the
    // update has to run first. Each case sets all six columns, which leaves nothing of the case
    // before.
    execute(std::string("update ana__ute set ") + c.values + " where iuteid == " + id + ";");
    EXPECT_EQ(script_lines([&](DocumentPrint& p) { WriteContractAmounts(p, std::stoi(id)); }), c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace tavrel::printing
