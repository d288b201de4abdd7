// Where a bill's body puts its lines: the line area, 36 lines a page from
// y 533 down to 183, whose line counter runs over the whole document, and
// the block of consumption rows above it, from y 636 down to 546. A line or
// a row that does not fit its page starts the next page (page break and
// the same page header again) and goes on there.
#pragma once

#include <cstdint>

namespace tavrel::printing {

struct BillDocument;
struct DocumentPrint;

class BillLineArea {
 public:
  BillLineArea(DocumentPrint& print, const BillDocument& bill) : print_(print), bill_(bill) {}

  // Takes the next line of the area; its y.
  int take_line();
  // Ends the line just taken: when it was its page's last, the next page
  // starts; true then.
  bool end_line();
  // The y of the line after the last one taken, without taking it.
  int next_line_y() const;

  // Takes the next consumption row; its y. The block fills from the row
  // after the last one taken, also across a page break that a heading
  // caused; when it is full the rows start again at its top, on the next
  // page when this one holds rows already.
  int take_consumption_row();
  // The next consumption row stands at the top of the block.
  void restart_consumption_rows() { consumption_rows_ = 0; }

 private:
  static constexpr int kLinesPerPage = 36;
  static constexpr int kTopLineY = 533;
  // Row n of a page's block (from 1) stands at 646 - 10 n.
  static constexpr int kConsumptionBaseY = 646;
  static constexpr int kConsumptionRowsPerPage = 10;

  static int line_y(int line) { return kTopLineY - 10 * (line % kLinesPerPage); }
  // Closes the page of line `line_counter_` and opens the next one.
  void start_next_page();

  DocumentPrint& print_;
  const BillDocument& bill_;
  int line_counter_ = -1;      // the last line taken
  int consumption_rows_ = 0;   // rows taken since the block last restarted
  bool page_has_rows_ = false;  // a consumption row stands on this page
};

}  // namespace tavrel::printing
