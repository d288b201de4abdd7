// The variable heading of a page and a bill's page break (see
// page_header.h).
#include "app/printing/page_header.h"

#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "controls/common/number_pattern.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::format_number;

constexpr const char* kWholePattern = "###,###,##0";

// Counting from position 0, substr returns a shorter text whole and never throws, so callers need
// not check the length.
std::string first_chars(const std::string& text, std::size_t n) { return text.substr(0, n); }

// The small font applies to the company lines only. The closing switch to size 8 has to stay last,
// because the status, title and bill number written next rely on it. The line at height 10 is the
// page's footer.
void write_company_block(PrintScript& script, const records::CompanyFields& c) {
  script.write("SFTahoma-Bold|6");
  script.write("PT 80|829|" + trimmed(c.AziRs));
  script.write("PT 80|819|" + trimmed(c.AziIn));
  script.write("PT 80|809|" + trimmed(c.azicp) + " " + trimmed(c.azict) + " " + trimmed(c.azipv));
  script.write("PT 30|10|" + trimmed(c.AziRs) + "  P.I. " + trimmed(c.azipi) + "  TEL. " + trimmed(c.azitf) +
               "  FAX  " + trimmed(c.azifx) + "  e-mail: " + trimmed(c.azime));
  script.write("SFTahoma-Bold|8");
}

// Where a contract's or a closing document's block puts each value.
struct Spot {
  // Heights count from the bottom of the page: the title stands at 829 and the page number at 8.
  int x, y;
};
// The two blocks below are filled by position, so a change in the order of these members silently
// moves values to other places.
struct PartyBlock {
  Spot number, name, municipality, street, house_number, staircase, interior, fiscal_code, vat_number;
};
constexpr PartyBlock kContractBlock{{170, 685}, {150, 660}, {310, 540}, {40, 520}, {243, 520},
                                    {310, 520}, {380, 520}, {120, 620}, {330, 620}};
// House number, staircase and interior stand only 20 units apart on the street's line, so long
// values run into each other.
constexpr PartyBlock kClosingBlock{{165, 560}, {130, 620}, {390, 560}, {40, 540}, {240, 540},
                                   {260, 540}, {280, 540}, {120, 580}, {330, 580}};

// For {170, 685} the result is "PT 170|685|", ready for the text to be appended.
std::string at(Spot spot) { return "PT " + std::to_string(spot.x) + "|" + std::to_string(spot.y) + "|"; }

// One writer serves both layouts. The contract flag adds the series and the date, whose fixed
// places lie on the contract's number line at height 685 and have no spot in PartyBlock.
void write_party_block(PrintScript& script, const PartyBlock& b, const PageHeaderValues& v, bool contract) {
  script.write(at(b.number) + format_number(v.number, kWholePattern));
  if (contract) {
    if (!trimmed(v.series).empty()) script.write("PT 213| 685|/" + v.series);
    if (is_set_date(v.document_date)) script.write("PT 330|685|" + date_pattern_text(v.document_date));
  }
  // Names are cut at 48 characters, fiscal codes at 16 and VAT numbers at 15, while the address
  // parts are trimmed but not limited.
  script.write(at(b.name) + first_chars(v.name, 48));
  script.write(at(b.municipality) + trimmed(v.municipality));
  script.write(at(b.street) + trimmed(v.street));
  script.write(at(b.house_number) + trimmed(v.house_number));
  script.write(at(b.staircase) + trimmed(v.staircase));
  script.write(at(b.interior) + trimmed(v.interior));
  script.write(at(b.fiscal_code) + first_chars(v.fiscal_code, 16));
  script.write(at(b.vat_number) + first_chars(v.vat_number, 15));
}

void write_receipt_block(PrintScript& script, const PageHeaderValues& v) {
  script.write("SFTimes-Roman|8");
  script.write("PT 365|790|" + format_number(v.number, kWholePattern));
  script.write("PT 385|775|" + first_chars(v.name, 48));
  script.write("PT 385|760|" + trimmed(v.street));
  script.write("PT 360|745|" + trimmed(v.house_number));
  script.write("PT 460|745|" + trimmed(v.staircase));
  script.write("PT 530|745|" + trimmed(v.interior));
  script.write("PT 385|730|" + trimmed(v.municipality));
}

// Returns the whole script line, position included, or null for other words such as the card's
// "Utenti"; the caller then writes no title.
const char* title_line(const std::string& word) {
  if (word == "Nota") return "PT 288|829|Nota Credito n.";
  if (word == "Perdita") return "PT 288|829|Perdita/Cred n.";
  if (word == "Fattura") return "PT 288|829|Fattura numero";
  if (word == "Rata") return "PT 288|829|Rata numero";
  return nullptr;
}

void write_bill_number(PrintScript& script, const PageHeaderValues& v) {
  // Trimmed before the series is joined, so that 12 of series A reads "12/A"; without a series the
  // number stands alone.
  std::string number = trimmed(format_number(v.number, kWholePattern));
  if (!trimmed(v.series).empty()) number += "/" + trimmed(v.series);
  script.write("PT 345|829|" + number);
  // Dates that are not set leave their caption out too. For an installment bill_page puts the due
  // date in both values, so "del" and "Scadenza" show the same day.
  if (is_set_date(v.document_date)) script.write("PT 375|829| del  " + date_pattern_text(v.document_date));
  if (is_set_date(v.due_date)) script.write("PT 440|829| Scadenza " + date_pattern_text(v.due_date));
}

// Shared by the bill and the customer card; the flag chooses the source of the customer code and
// adds the supply period, which the card does not have.
void write_customer_lines(PrintScript& script, const PageHeaderValues& v, bool bill) {
  script.write("PT 288|815|Codice cliente ");
  // The card shows its customer code as the number.
  script.write("PT 337|815|" + format_number(bill ? v.customer_code : v.number, kWholePattern));
  if (bill) script.write("PT 380|815|Periodo di fornitura: " + v.period);
  script.write("PT 30|785|I nostri servizi  sono forniti a: " + v.name);
  script.write("PT 30|773|Il Suo codice fiscale/p.IVA e': " + first_chars(v.fiscal_code, 16) + " / " +
               first_chars(v.vat_number, 15));
  script.write("PT 30|760|L'acqua viene fornita per uso: " + trimmed(v.use));
  script.write("PT 280|760|per un numero di unita' abitative di: " + trimmed(format_number(v.dwelling_units, "##")));
  // Only a correction of exactly 1 prints "No" in place of the annual minimum.
  script.write(v.minimum_correction == 1 ? std::string("PT 450|760|Minimo annuo: No")
                                         : "PT 450|760|Minimo annuo: " + format_number(v.annual_minimum, kWholePattern));
  script.write("PT 30|745|Il luogo di fornitura e' in : ");
  const std::string staircase = trimmed(v.staircase), interior = trimmed(v.interior);
  // Continues the caption written at the same height from x 30. "Scala:" and "Int:" appear only
  // with a value, but the blanks between the parts remain, so an address without a staircase shows
  // a wider gap.
  script.write("PT 115|745|" + trimmed(v.street) + "   " + trimmed(v.house_number) + "   " +
               (staircase.empty() ? "" : "Scala:" + staircase) + "   " + (interior.empty() ? "" : "Int:" + interior) +
               " -  " + trimmed(v.postal_code) + "   " + trimmed(v.municipality) + "  (" + trimmed(v.province) + ")");
  script.write("PT 115|733|" + v.supply_note);
  // Sets the font for whatever the body writes next, so it must remain the last line of the
  // heading.
  script.write("SFCourier-Bold|8");
}

}  // namespace

// The order of the tests matters: company block and status come before the branches, so a status
// is printed whatever the kind, while contract, closing and receipt return with their own block. A
// kind not listed here gets at most its status.
void WritePageHeader(PrintScript& script, const records::CompanyFields& company, const PageHeaderValues& v) {
  const bool bill = v.kind == "Fattura";
  if (bill) write_company_block(script, company);
  if (!trimmed(v.status).empty()) script.write("PT 540|829|" + v.status);
  // Closing and collection-change documents share their block.
  if (v.kind == "Contratto") return write_party_block(script, kContractBlock, v, true);
  if (v.kind == "Chiusura" || v.kind == "Esazione") return write_party_block(script, kClosingBlock, v, false);
  if (v.kind == "Ricevuta") return write_receipt_block(script, v);
  if (!bill && v.kind != "Utenti") return;
  if (const char* title = title_line(v.title_word)) script.write(title);
  if (bill) write_bill_number(script, v);
  write_customer_lines(script, v, bill);
}

// Finishes the current page and leaves the next one open: its "BT" is closed by the next break or
// by PrintDocument's final "ET". With page 1 it writes "Pag. 1", then "Pag. 2" on the new page.
// The caller has to advance its own count, since page is passed by value.
void WritePageBreak(PrintScript& script, std::int16_t page, const TemplateOptions& options) {
  script.write("PT 505|32|segue-->");
  script.write("PT 540|8|Pag. " + std::to_string(page));
  script.write("ET");
  script.write("FF");
  // Logo and template lines stand between "FF" and "BT", as on the first page. The heading from
  // WritePageHeader is not repeated, and the fixed kind makes this break fit for bills only.
  WriteDocumentHeader(script, "Fattura", options);
  script.write("BT");
  script.write("PT 540|8|Pag. " + std::to_string(page + 1));
}

}  // namespace tavrel::printing
