// The formal notices export file (see arrears_notices.h).
#include "app/printing/arrears_notices.h"

#include <initializer_list>
#include <string>

#include "app/printing/arrears_notice_batch.h"
#include "app/printing/print_formats.h"
#include "app/printing/print_script.h"
#include "app/records/module_state.h"

namespace tavrel::printing {
namespace {

// Every field, the last one too, ends with "#"; values go as they are.
std::string record(std::initializer_list<std::string> fields) {
  std::string line;
  // An empty field still adds its "#", so the fields after it keep their places: {"FIF", "", "7"}
  // becomes "FIF##7#".
  for (const std::string& field : fields) line += field + "#";
  return line;
}

// The customer's record has fourteen fields, "FIF" included. The care-of field is empty when the
// addressee is the customer.
std::string notice_record(const ArrearsNoticeRun& run, const ValueRow& notice) {
  namespace col = notice_column;
  return record({"FIF", care_of(notice), run.protocol_number, run.protocol_date, notice.text(col::kAddressee),
                 addressee_street(notice), addressee_last_line(notice), notice.text(col::kPosition),
                 trimmed(notice.text(col::kName)), supply_line(notice, ", "), notice_date(run.request_date),
                 notice_amount(notice.column(col::kOwed)), notice_amount(notice.column(col::kInterest)),
                 notice_total(notice)});
}

std::string statement_record(const ValueRow& row, bool with_interest) {
  namespace col = statement_column;
  // Without interest the sixth field is written empty instead of being left out, so the invoice
  // number and date stay seventh and eighth.
  return record({"FIFES", row.text(col::kPeriod), row.text(col::kYear), row.text(col::kDueDate),
                 notice_amount(row.column(col::kAmount)),
                 with_interest ? notice_amount(row.column(col::kInterest)) : std::string(),
                 row.text(col::kInvoiceNumber), row.text(col::kInvoiceDate)});
}

}  // namespace

void ExportArrearsNotices(const PrintSite& site, records::ModuleState& state, const ArrearsNoticeRun& run) {
  // Checked before anything else because the date goes into the file's name, into the event and
  // statement queries, and through notice_date.
  if (!is_request_date(run.request_date)) return;
  brenvox::corvinde::QueryControl& control = *state.Corvinde1;
  const NoticeBatch batch = select_notices(control, run);
  // The script writer serves for its folder and its CR LF lines.
  PrintScript file(site, "Im" + run.request_date + ".txt");
  for (const ValueRow& notice : batch.notices) {
    // Recording comes first, then the statement is read, the same order as in NoticeWriter::write.
    record_notice(control, run, notice, state.OperatorCode);
    file.write(notice_record(run, notice));
    // The loop keeps the temporary NoticeStatement alive to its end, because rows is a member of
    // it. A failed statement has no rows, and the customer then has only the "FIF" record.
    for (const ValueRow& row : notice_statement(control, notice, run.request_date).rows)
      if (is_owed(row)) file.write(statement_record(row, batch.with_interest));
  }
  file.close();
}

}  // namespace tavrel::printing
