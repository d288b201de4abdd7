// The line area of a bill's body and its consumption block (see
// bill_line_area.h).
#include "app/printing/bill_line_area.h"

#include "app/printing/bill_document.h"
#include "app/printing/document_print.h"
#include "app/printing/page_header.h"

namespace tavrel::printing {

int BillLineArea::take_line() { return line_y(++line_counter_); }

bool BillLineArea::end_line() {
  if ((line_counter_ + 1) % kLinesPerPage != 0) return false;
  start_next_page();
  return true;
}

int BillLineArea::next_line_y() const { return line_y(line_counter_ + 1); }

int BillLineArea::take_consumption_row() {
  if (consumption_rows_ == kConsumptionRowsPerPage) {
    if (page_has_rows_) {
      // The page's remaining lines stay empty, so that the counter keeps
      // numbering the pages.
      line_counter_ = ((line_counter_ + 1) / kLinesPerPage + 1) * kLinesPerPage - 1;
      start_next_page();
    }
    consumption_rows_ = 0;
  }
  page_has_rows_ = true;
  return kConsumptionBaseY - 10 * ++consumption_rows_;
}

void BillLineArea::start_next_page() {
  WritePageBreak(print_.script, std::int16_t((line_counter_ + 1) / kLinesPerPage), print_.options);
  WritePageHeader(print_.script, print_.state.CompanyRecord, bill_.page);
  page_has_rows_ = false;
}

}  // namespace tavrel::printing
