// The payment receipt (see payment_receipt.h).
#include "app/printing/payment_receipt.h"

#include <string>
#include <vector>

#include "app/printing/customer_header.h"
#include "app/printing/document_header.h"
#include "app/printing/page_header.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "app/records/data_form.h"
#include "controls/querycontrol/query_control.h"
#include "platform/forms/list_box.h"

namespace tavrel::printing {
namespace {


constexpr const char* kTemplate = "\\Report\\Ricevuta.txt";
constexpr const char* kKind = "Ricevuta";
constexpr std::string_view kStopped = "la ricevuta non viene stampata";
constexpr const char* kAmountMask = "###,###,##0.00";
// The first bill row, the step between rows and the lowest row a page takes.
constexpr int kFirstRowY = 570;
// Rows run from 570 down to 50 in steps of 20, so a page takes (570 - 50) / 20 + 1 = 27 of them.
constexpr int kRowStep = 20;
constexpr int kLowestRowY = 50;

// The customer form's name field, shown when the payer is the holder.
constexpr int kCustomerName = 1;
// The cash desk's fields the receipt reads.
namespace desk_field {
// These are indexes into the cash desk form's Fendrix1 fields and must follow that form's own
// numbering.
constexpr int kReason = 0, kAmount = 1, kOperationDate = 2, kRegistrationDate = 3, kPayer = 13, kNote = 16;
}

// The bill row's field that holds its year.
constexpr std::size_t kYearField = 1;
// The x of each of a bill row's twelve fields.
constexpr int kColumnsX[] = {30, 150, 180, 210, 225, 275, 325, 370, 405, 445, 488, 535};

// Column titles take two lines, at y 600 and 590. Together with the dashes at 580 they fill the
// space just above the first row at 570, so moving one means moving the others.
constexpr const char* kHeadings[] = {
    "PT 30|600|Codice periodo", "PT 150|600|Anno",      "PT 178|600|Num./Alfa",  "PT 235|600|Data",
    "PT 285|600|Data",          "PT 330|600|Data",      "PT 370|600|Importo",    "PT 410|600|Importo",
    "PT 452|600|Importo",       "PT 494|600|Importo",   "PT 530|600|Importo",    "PT 185|590|fattura",
    "PT 227|590|emissione",     "PT 277|590|scadenza",  "PT 323|590|Pagamento",  "PT 373|590|Fattura",
    "PT 410|590|Cre/deb",       "PT 448|590|gia'Pagato", "PT 491|590|da pagare", "PT 528|590|Incassato",
};

// A y as the system writes a signed number: a blank before one that is not
// negative.
std::string y_text(int y) { return (y >= 0 ? " " : "") + std::to_string(y); }

// A field counts only when a bar closes it: "a|b|c" gives "a" and "b", and the text after the last
// bar is dropped. A line without a bar gives no fields, and two bars in a row give an empty one.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t bar = line.find('|'); bar != std::string::npos; bar = line.find('|', start)) {
    fields.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
  return fields;
}

// Writes the receipt's pages into a script that the caller opens and closes. The customer form
// supplies the page header, the fallback payer name and the user in the footer; the cash desk
// supplies the payment and, through its list, the bill rows. Every page begins with open_page and
// ends with the footer and ET.
class ReceiptWriter {
 public:
  ReceiptWriter(records::DataForm& customer, records::DataForm& desk, PrintScript& script)
      : customer_(customer), desk_(desk), script_(script) {}

  void write() {
    open_page();
    write_payment_lines();
    write_headings();
    write_bill_rows();
    write_footer();
    script_.write("ET");
  }

 private:
  // BT must come after the document header and before the page header, whose text belongs to the
  // block it opens. Each call needs a matching ET, written at a page break or at the end of
  // write().
  void open_page() {
    script_.write("FF");
    WriteDocumentHeader(script_, kKind, TemplateOptions{});
    script_.write("BT");
    WritePageHeader(script_, customer_.state().CompanyRecord, customer_page_header(customer_, kKind));
  }

  void write_payment_lines() {
    const std::string& payer = desk_.Fendrix1(desk_field::kPayer).input();
    script_.write("PT 65|665|" + date_pattern_text(desk_.Fendrix1(desk_field::kOperationDate).valore()));
    // A payer of blanks alone counts as missing, and the customer form's name is printed in its
    // place. Otherwise the payer is printed as entered, without trimming.
    script_.write("PT 80|650|" + (trimmed(payer).empty() ? customer_.Fendrix1(kCustomerName).text() : payer));
    script_.write("PT 100|635|" + FormatRight(decimal_of(desk_.Fendrix1(desk_field::kAmount).valore()), kAmountMask));
    script_.write("PT 220|635|" + desk_.Fendrix1(desk_field::kReason).valdecod());
    script_.write("PT 400|635|" + desk_.Fendrix1(desk_field::kNote).text());
  }

  void write_headings() {
    // The bill rows set no font of their own and rely on this one. The footer leaves size 7
    // behind, so a new page has to pass through here before its first row.
    script_.write("SFTimes-Roman|9");
    for (const char* line : kHeadings) script_.write(line);
    script_.write("PT 30|580|" + std::string(128, '-'));
    script_.write("PT 405|580|" + std::string(52, '-'));
  }

  // A row that would fall below the page's foot starts the next page, with
  // the heading and the column titles again.
  void write_bill_rows() {
    auto& list = desk_.get<brenvox::forms::ListBox>("List2");
    int y = kFirstRowY;
    for (int i = 0; i < list.list_count(); ++i) {
      // The test stands before the row, not after it, so exactly 27 bills fill one page without
      // opening an empty second one; the 28th starts it. Continuation pages have no payment lines,
      // and the last page's footer is left to write().
      if (y < kLowestRowY) {
        write_footer();
        script_.write("ET");
        open_page();
        write_headings();
        y = kFirstRowY;
      }
      // The list's selection moves along with the loop and stays on the last row afterwards.
      list.set_list_index(i);
      std::vector<std::string> fields = fields_of(list.list(i));
      // The year is the second field, so a line with fewer than two is left as it is.
      if (fields.size() > kYearField) fields[kYearField] = year_text(fields[kYearField]);
      // Both limits are needed: fields beyond the twelfth have no column and are dropped, and a
      // short line leaves its remaining columns blank.
      for (std::size_t f = 0; f < std::size(kColumnsX) && f < fields.size(); ++f)
        script_.write("PT " + std::to_string(kColumnsX[f]) + "|" + y_text(y) + "|" + fields[f]);
      y -= kRowStep;
    }
  }

  // Called at each page break and once at the end, always just before ET, so it shares the text
  // block of the rows above it.
  void write_footer() {
    script_.write("SFTimes-Roman|8");
    script_.write("PT 420|20|" + customer_.state().Corvinde1->User);
    script_.write("PT 470|20|" + date_pattern_text(desk_.Fendrix1(desk_field::kRegistrationDate).valore()));
    script_.write("SFTimes-Roman|7");
  }

  records::DataForm& customer_;
  records::DataForm& desk_;
  PrintScript& script_;
};

}  // namespace

// The template is checked before the script is created, so a missing one ends the print without a
// new script.
void PrintReceipt(brenvox::forms::Application& app, const PrintSite& site, records::DataForm& customer_form,
                  records::DataForm& cash_desk) {
  records::ModuleState& state = customer_form.state();
  state.ReloginFlag = true;
  if (!template_ready(app, site_file_path(site, kTemplate), kStopped)) return;
  // The first two letters of the kind name the script, here "Ri.txt".
  PrintScript script(site, std::string(kKind).substr(0, 2) + ".txt");
  if (!script_ready(app, script, kStopped)) return;
  brenvox::corvinde::QueryControl& control = *state.Corvinde1;
  // The control is in batch mode only while the receipt is written. It is then set to interactive
  // outright, whatever mode it had before, and this happens before the script is closed and
  // rendered.
  control.Tipo = brenvox::corvinde::tipo::kBatch;
  ReceiptWriter(customer_form, cash_desk, script).write();
  control.Tipo = brenvox::corvinde::tipo::kInteractive;
  close_and_render(app, site, script, kStopped);
}

}  // namespace tavrel::printing
