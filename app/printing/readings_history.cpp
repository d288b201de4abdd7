// The block of a bill that shows the supply's last four meter readings up
// to the one the bill is based on, two to a line, each with its meter, who
// gave it, its date and its value (see bill_sections.h).
#include <string>

#include "app/printing/bill_sections.h"
#include "app/printing/document_print.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "controls/common/number_pattern.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {
namespace {

using brenvox::controls::FormValue;

constexpr int kShownReadings = 4;
constexpr int kFirstLineY = 690;
constexpr int kRightColumn = 270;  // added to every x of an even reading
constexpr int kSerialX = 45, kSourceX = 103, kDateX = 195, kValueX = 265;
// Readings older than this are not looked for.
constexpr brenvox::controls::DateParts kEarliestReading{2001, 1, 1};
constexpr std::int32_t kFreePhoneOperator = 100;

// The columns of "select distinct * from mov__let".
namespace reading_column {
constexpr int kDate = 2, kValue = 3, kSerial = 4, kFlag = 5, kOperator = 7;
}

// The closing date of the latest consumption row of the bill that has a
// current reading; the zero date when there is none.
FormValue last_reading_date(DocumentQuery& query, std::int32_t consumption_bill_id) {
  query.run(
      "select distinct DC_MESE,DCMATCO,DCMINIM,DCCONSU,DCLETAT,DCLETPR,dcdatul,dcdatpl,dcflag3 from mov__DCO "
      "where BLIDPRO==" +
      std::to_string(consumption_bill_id) + "and dcletat is not null order by dcdatpl desc for extract;");
  // Sent only: it runs at the head of the next program the control runs.
  brenvox::corvinde::QueryControl& control = query.control();
  control.TestoDal = "fetch of $cursor;";
  control.Send();
  return query.date(7, 1);
}

// Runs the select of the supply's readings up to the first one on or after
// `last`, oldest first; their count.
std::int32_t read_readings(DocumentQuery& query, std::int32_t customer_code, const FormValue& last) {
  const std::string code = std::to_string(customer_code);
  return query.run("select distinct * from mov__let where ltposiz== " + code +
                   " and ltdata<= (select min(ltdata) from mov__let " + "where ltposiz== " + code + " and ltdata>='" +
                   dal_date_text(last) + " ')" + "order by ltdata for extract;");
}

// Who gave the reading; `before` (the text of the reading drawn before it)
// when no rule names anyone.
std::string source_text(const std::string& flag, std::int32_t operator_code, const std::string& before) {
  if (operator_code == kFreePhoneOperator) return "Da numero verde";
  if (flag.empty()) return "da letturista";
  if ((flag == "C" && operator_code == 0) || ((flag == "A" || flag == "C") && operator_code != 0))
    return "Comunicata";
  return before;
}

}  // namespace

void WriteReadingsHistory(DocumentPrint& print, const BillDocument& bill) {
  DocumentQuery query = print.query();
  const FormValue last = last_reading_date(query, bill.bill.consumption_bill_id);
  if (last.as_date_serial() <= FormValue::date(kEarliestReading)->as_date_serial()) return;
  const std::int32_t count = read_readings(query, bill.bill.customer_code, last);
  const records::CompanyFields& company = print.state.CompanyRecord;
  const std::string& series = bill.bill.series;
  if (series == company.alfa02 || series == company.alfa03 || series == company.alfa04) return;

  std::string source;
  int k = 0;
  for (std::int32_t row = std::max(1, count - kShownReadings + 1); row <= count; ++row, ++k) {
    const int x = k % 2 == 0 ? 0 : kRightColumn;
    const int y = kFirstLineY - 10 * (k / 2);
    source = source_text(trimmed(query.text(reading_column::kFlag, row)),
                         query.whole(reading_column::kOperator, row), source);
    print.script.write_text(kSerialX + x, y, trimmed(query.text(reading_column::kSerial, row)));
    print.script.write_text(kSourceX + x, y, source);
    print.script.write_text(kDateX + x, y, date_pattern_text(query.date(reading_column::kDate, row)));
    print.script.write_text(kValueX + x, y,
                            brenvox::controls::format_number(query.whole(reading_column::kValue, row), "###,###,##0"));
  }
}

}  // namespace tavrel::printing
