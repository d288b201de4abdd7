// The reads of a document print (see document_query.h).
#include "app/printing/document_query.h"

#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {

using brenvox::controls::FormValue;
using brenvox::controls::ValueKind;
using brenvox::controls::Decimal;

// The text must be in TestoDal before Send, and Send must come before ExecR, whose result is the
// row count that callers test.
std::int32_t DocumentQuery::run(const std::string& text) {
  control_.TestoDal = text;
  control_.Send();
  return control_.ExecR();
}

// The arguments are swapped on the way: callers name the column first, while Dati takes the row
// first.
FormValue DocumentQuery::value(int column, int row) { return control_.Dati(row, column); }

std::string DocumentQuery::text(int column, int row) { return brenvox::controls::display_text(value(column, row)); }

std::int32_t DocumentQuery::whole(int column, int row) {
  const std::optional<double> number = brenvox::controls::to_number(value(column, row));
  // Both fallbacks end in 0: a value that is no number, and a number for which round_to_long has
  // no result.
  return brenvox::controls::round_to_long(number.value_or(0)).value_or(0);
}

Decimal DocumentQuery::decimal(int column, int scale, int row) { return decimal_of(value(column, row), scale); }

// Text is accepted if it parses as a displayed date; other kinds, numbers included, give the zero
// date, so callers can test the result with is_set_date.
FormValue DocumentQuery::date(int column, int row) {
  FormValue v = value(column, row);
  if (v.kind() == ValueKind::Date) return v;
  if (v.kind() == ValueKind::Text) {
    if (auto parsed = brenvox::controls::date_from_display_text(v.as_text())) return *parsed;
  }
  return zero_date();
}

FormValue zero_date() { return FormValue::date_serial(0); }

}  // namespace tavrel::printing
