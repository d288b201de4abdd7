// The foot of a bill: the VAT sums gathered from its lines, the summary of
// up to six VAT groups, the totals row, the stored document total and the
// box that settles the document against the customer's credit (see
// bill_sections.h).
#include <string>

#include "app/printing/bill_sections.h"
#include "app/printing/document_print.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::Decimal;

constexpr std::string_view kVatAmountMask = "###,###,##0.00";
// The columns of the summary's rows and of the totals row.
constexpr int kKeyX = 30, kTaxableX = 150, kExemptX = 200, kOtherX = 265, kVatX = 315;
constexpr int kTotalsY = 20;
// Slot k (from 1) stands at 95 - 10 k.
constexpr int kFirstSlotY = 95;
constexpr int kBoxX = 490, kDocumentTotalY = 85, kFirstY = 68, kSecondY = 50, kDueY = 30;

// The amount of a line goes to the sum its grouping letter names.
Decimal* sum_of(std::string_view grouping, Decimal& taxable, Decimal& exempt, Decimal& other) {
  if (grouping == "N") return &taxable;
  if (grouping == "E") return &exempt;
  if (grouping == "I") return &other;
  return nullptr;
}

std::string fr(Decimal value) { return FormatRight(value, kVatAmountMask); }

void write_amounts(PrintScript& script, int y, Decimal taxable, Decimal exempt, Decimal other, Decimal vat) {
  script.write_text(kTaxableX, y, fr(taxable));
  script.write_text(kExemptX, y, fr(exempt));
  script.write_text(kOtherX, y, fr(other));
  script.write_text(kVatX, y, fr(vat));
}

// A total below 0 (a credit note, a loss) is credit the document gives;
// otherwise the box shows the credit or the debt the bill takes over.
void write_credit_box(PrintScript& script, Decimal total, Decimal credit) {
  const bool generated = total.negative();
  const Decimal none{0, credit.scale};
  const Decimal first = generated ? -total : sign(credit) > 0 ? credit : none;
  const Decimal second = generated ? abs(credit) - first : credit.negative() ? abs(credit) : none;
  script.write("SFTahoma-Bold|8");
  script.write(generated ? "TB 397| 56  | 100| 18|0|2|+ Credito  generato Euro "
                         : "TB 397| 56  | 100| 18|0|2|- Credito precedente Euro");
  script.write("SFCourier-Bold|8");
  script.write_text(kBoxX, kFirstY, fr(first));
  script.write_text(kBoxX, kSecondY, fr(second));
  script.write_text(kBoxX, kDueY, fr(total - credit));
}

}  // namespace

void VatSums::add(const std::string& key, std::string_view grouping, Decimal amount, Decimal line_vat) {
  for (VatSlot& slot : slots) {
    if (!slot.key.empty() && slot.key != key) continue;
    slot.key = key;
    slot.vat = slot.vat + line_vat;
    if (Decimal* sum = sum_of(grouping, slot.taxable, slot.exempt, slot.other)) *sum = *sum + amount;
    break;
  }
  vat = vat + line_vat;
  if (Decimal* sum = sum_of(grouping, taxable, exempt, other)) *sum = *sum + amount;
}

void WriteVatSummary(DocumentPrint& print, const BillDocument& bill, const VatSums& sums) {
  PrintScript& script = print.script;
  int y = kFirstSlotY;
  for (const VatSlot& slot : sums.slots) {
    y -= 10;
    if (slot.key.empty()) continue;
    script.write_text(kKeyX, y, " " + slot.key);
    write_amounts(script, y, slot.taxable, slot.exempt, slot.other, slot.vat);
  }
  write_amounts(script, kTotalsY, sums.taxable, sums.exempt, sums.other, sums.vat);
  script.write_text(kBoxX, kDocumentTotalY, fr(bill.bill.total));
  write_credit_box(script, bill.bill.total, bill.bill.credit);
}

}  // namespace tavrel::printing
