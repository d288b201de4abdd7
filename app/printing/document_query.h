// The reads of a document print: a DAL text sent through the query control
// (in batch mode while the document is written) and run for its row count,
// then the values of its rows by column, counted from 1 as the select
// lists them. A value that is not there reads as 0, the empty text or the
// zero date.
#pragma once

#include <cstdint>
#include <string>

#include "controls/common/decimal_number.h"
#include "controls/common/form_value.h"

namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::printing {

class DocumentQuery {
 public:
  explicit DocumentQuery(brenvox::corvinde::QueryControl& control) : control_(control) {}

  // Sends and runs `text`; the number of rows (-1 after a failure, which
  // the control has shown).
  std::int32_t run(const std::string& text);
  // Runs `text`; true when exactly one row came back.
  bool one_row(const std::string& text) { return run(text) == 1; }

  // Row 0 is the current row (the first after a run); rows count from 1.
  brenvox::controls::FormValue value(int column, int row = 0);
  std::string text(int column, int row = 0);  // as stored, CHAR blanks kept
  std::int32_t whole(int column, int row = 0);  // rounded, ties to even
  brenvox::controls::Decimal decimal(int column, int scale = brenvox::controls::kCentsScale, int row = 0);
  // A date, the zero date when the value is none.
  brenvox::controls::FormValue date(int column, int row = 0);

  brenvox::corvinde::QueryControl& control() { return control_; }

 private:
  brenvox::corvinde::QueryControl& control_;
};

// The zero date (30/12/1899), which the prints take for no date.
brenvox::controls::FormValue zero_date();

}  // namespace tavrel::printing
