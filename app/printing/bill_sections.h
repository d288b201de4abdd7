// The sections of a bill's body, after its page header: the last meter
// readings, the consumption rows with the bill lines grouped under their
// periods and the ungrouped rest (with the credit note's reference line and
// the footnote), then the VAT summary, the totals and the credit box. The
// VAT sums are gathered while the ungrouped lines are gone through.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "app/printing/bill_document.h"
#include "controls/common/decimal_number.h"

namespace tavrel::printing {

struct DocumentPrint;

// One VAT group of the summary: its key ("code description") and sums.
struct VatSlot {
  std::string key;  // empty while free
  brenvox::controls::Decimal vat, taxable, exempt, other;  // VAT, "N", "E" and "I" amounts
};

// The summary's six groups and the document's sums.
struct VatSums {
  std::array<VatSlot, 6> slots;
  brenvox::controls::Decimal vat, taxable, exempt, other;

  // Adds one bill line: its VAT and, by its grouping letter ("N", "E",
  // "I"; any other adds to none), its amount, to the first slot that is
  // free or holds `key` (none when six other keys hold them all) and to the
  // document's sums.
  void add(const std::string& key, std::string_view grouping, brenvox::controls::Decimal amount, brenvox::controls::Decimal line_vat);
};

// The last four readings of the supply up to the bill's.
void WriteReadingsHistory(DocumentPrint& print, const BillDocument& bill);

// The consumption rows, the grouped and the ungrouped bill lines, with the
// pages they need; fills `sums` from every line.
void WriteBillLines(DocumentPrint& print, const BillDocument& bill, VatSums& sums);

// The VAT summary, the totals row, the document total and the credit box.
void WriteVatSummary(DocumentPrint& print, const BillDocument& bill, const VatSums& sums);

}  // namespace tavrel::printing
