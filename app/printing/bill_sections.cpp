// Placeholder bodies, replaced by the sections' own files.
#include "app/printing/bill_sections.h"

namespace tavrel::printing {

void WriteReadingsHistory(DocumentPrint&, const BillDocument&) {}
void WriteBillLines(DocumentPrint&, const BillDocument&, VatSums&) {}
void WriteVatSummary(DocumentPrint&, const BillDocument&, const VatSums&) {}

}  // namespace tavrel::printing
