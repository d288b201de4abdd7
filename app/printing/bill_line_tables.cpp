// The tables a bill's body draws from (see bill_line_tables.h).
#include "app/printing/bill_line_tables.h"

#include "app/printing/document_query.h"
#include "app/printing/print_formats.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::kCentsScale;

// Runs `text` and copies each of its rows with `copy`.
template <class Row>
std::vector<Row> copied_rows(DocumentQuery& query, const std::string& text, Row (*copy)(DocumentQuery&, int)) {
  const std::int32_t count = query.run(text);
  std::vector<Row> rows;
  // Rows are numbered from 1, so a count of 0 or less gives an empty vector.
  for (std::int32_t r = 1; r <= count; ++r) rows.push_back(copy(query, r));
  return rows;
}

// The column numbers are positions in the select list of ReadConsumptionRows; a change to that
// list must be made here too.
ConsumptionRow consumption_row(DocumentQuery& query, int r) {
  ConsumptionRow row;
  row.period_code = query.whole(1, r);
  row.meter_serial = query.text(2, r);
  row.minimum = query.whole(3, r);
  row.consumption = query.whole(4, r);
  // Tested as text because a reading of "0" is not blank and so is no estimate, which the number
  // alone could not tell.
  row.estimate = trimmed(query.text(5, r)).empty();
  row.current_reading = query.whole(5, r);
  row.previous_reading = query.whole(6, r);
  row.current_date = query.date(7, r);
  row.previous_date = query.date(8, r);
  // Kept untrimmed, because write_grouped_lines compares it with the bill line's key character by
  // character; trimming only one of the two could part a group from its lines.
  row.group_key = query.text(9, r);
  return row;
}

BillLine bill_line(DocumentQuery& query, int r) {
  BillLine line;
  line.group_key = query.text(1, r);
  line.quantity = query.decimal(2, kCentsScale, r);
  line.description = query.text(3, r);
  line.unit = query.text(4, r);
  line.amount = query.decimal(5, kCentsScale, r);
  line.vat_rate = query.decimal(6, kCentsScale, r);
  line.vat = query.decimal(7, kCentsScale, r);
  line.grouping = trimmed(query.text(8, r));
  // When this is zero, write_line_columns divides instead: an amount of 10.00 for a quantity of
  // 4.00 prints 2.500000. Lines with a zero quantity are skipped before that division.
  line.unit_price = query.decimal(9, kUnitPriceScale, r);
  line.period_code = query.whole(10, r);
  line.year = query.whole(11, r);
  line.periodic = trimmed(query.text(12, r)) == "X";
  // Only write_ungrouped_lines looks at this flag; under a period heading `periodic` alone
  // decides.
  line.periodic_when_ungrouped = trimmed(query.text(13, r)) == "X";
  line.vat_code = query.whole(14, r);
  line.vat_description = query.text(15, r);
  line.period_in_description = trimmed(query.text(16, r)) == "S";
  return line;
}

}  // namespace

// BillLinesWriter finds groups by comparing neighbouring rows, so the sort order decides where a
// group's heading and lines fall.
std::vector<ConsumptionRow> ReadConsumptionRows(DocumentQuery& query, std::int32_t consumption_bill_id) {
  return copied_rows(query,
                     "select distinct DC_MESE,DCMATCO,DCMINIM,DCCONSU,DCLETAT,DCLETPR,dcdatul,dcdatpl,dcflag3 "
                     "from mov__DCO where BLIDPRO==" +
                         std::to_string(consumption_bill_id) + "order by dcdatpl for extract;",
                     consumption_row);
}

// Both joins are inner: a line whose item or VAT code has no matching row is left out of the print
// and of the VAT sums.
std::vector<BillLine> ReadBillLines(DocumentQuery& query, std::int32_t bill_id) {
  return copied_rows(
      query,
      "Select blflag1,blqtavo,codvo.descri as vodescri,codvo.unimis,blimpvo,tabiva.aliquo,blivavo,tabiva.raggru,"
      "blarrot,"
      "blpervo,blannvo,blflag2,blmoros,tabiva.codice,tabiva.descri,codvo.FLAGPA "
      "from mov__bol,codvo,tabiva where tabiva.codice=mov__bol.blcodiv and codvo.codice=mov__bol.blcodvo "
      "and mov__bol.Blidpro==" +
          std::to_string(bill_id) + " order by mvidpro,mov__bol.blcodvo for extract;",
      bill_line);
}

}  // namespace tavrel::printing
