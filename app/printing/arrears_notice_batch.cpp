// The formal-notices batch (see arrears_notice_batch.h).
#include "app/printing/arrears_notice_batch.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/common/decimal_number.h"
#include "app/printing/print_formats.h"
#include "app/records/checked_statement.h"
#include "controls/common/dal_literals.h"
#include "controls/querycontrol/query_control.h"

namespace tavrel::printing {

namespace {

using brenvox::controls::FormValue;
using brenvox::corvinde::QueryControl;

// Turns the rows of one selection into database updates, account statements and the texts that
// both notice outputs write. select_notices copies its rows out of the query control first,
// because record_notice and notice_statement then send their own statements through that same
// control. Later steps work from the copied row: its customer id and position must read as whole
// numbers, and TIuteId's answer as a list of ids, before they become part of a DAL statement. The
// text functions read the copied row by column number and touch no database.
constexpr const char* kAmountPattern = "###,##0.00";

// Empty text fails, which is how is_id_list turns down an empty piece between two commas.
bool all_digits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from the database as DAL reads it; nullopt for anything else.
std::optional<std::string> whole_number(const FormValue& value) {
  const std::optional<double> number = brenvox::controls::to_number(value);
  // The 2e9 limit keeps the value within 32 bits, and a NaN fails the floor comparison. So 1234.0
  // gives "1234", while 12.5 gives nullopt.
  if (!number || *number != std::floor(*number) || std::fabs(*number) > 2e9) return std::nullopt;
  // The cast drops the decimals that std::to_string would write for a double, "1234.000000".
  return std::to_string(static_cast<long long>(*number));
}

// TIuteId's answer, taken only as ids joined by commas.
bool is_id_list(const std::string& text) {
  std::size_t start = 0;
  for (std::size_t comma = text.find(','); ; comma = text.find(',', start)) {
    // For "12,15" the first pass checks "12" and moves start to 3; the second finds no comma and
    // checks "15". A trailing comma leaves an empty last piece, so "12," is refused, as are
    // blanks.
    if (!all_digits(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start))) return false;
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// The list comes beside the customer's own id: a select names a column
// of a table besides any variable.
std::optional<std::string> customer_versions(QueryControl& control, const std::string& id) {
  // The declaration, the call and the select travel as one text, so liuteid is still known when
  // the select names it. The id goes in twice and must already have passed whole_number.
  control.TestoDal = "declare varchar liuteid; TIuteId(,," + id +
                     ") returning liuteid; select iuteid, liuteid from ana__ute where iuteid == " + id + ";";
  if (control.Send() != 0 || control.ExecR() != 1) return std::nullopt;
  // Column 2 is liuteid; column 1 only repeats the customer's id.
  const std::string list = brenvox::controls::display_text(control.Dati(0, 2));
  if (!is_id_list(list)) return std::nullopt;
  return list;
}

// The charge row of the run's item, when the item, its period and year are
// numbers and the bill items hold the item once.
std::optional<std::string> charge_insert(QueryControl& control, const ArrearsNoticeRun& run, const std::string& id) {
  // Each nullopt here means no charge; record_notice still writes the flag and the events.
  if (run.charge_item.empty()) return std::nullopt;
  const auto item = brenvox::controls::dal_number_literal(run.charge_item);
  const auto period = brenvox::controls::dal_number_literal(run.charge_period);
  const auto year = brenvox::controls::dal_number_literal(run.charge_year);
  if (!item || !period || !year) return std::nullopt;
  control.TestoDal = "select import,iva,flagag from codvo where codice==" + *item + ";";
  if (control.Send() != 0 || control.ExecR() != 1) return std::nullopt;
  const auto amount = brenvox::controls::plain_number_text(control.Dati(0, 1));
  const auto vat = whole_number(control.Dati(0, 2));
  if (!amount || !vat) return std::nullopt;
  // flagag is the one text among the inserted values, so it is quoted as a literal, while the
  // others go in as bare numbers.
  const std::string kind = brenvox::controls::display_text(control.Dati(0, 3));
  return "insert mov__ror (morute,morper,morann,morcod,morimp,moriva,mortip,morqta) values (" + id + "," + *period +
         "," + *year + "," + *item + "," + trimmed(*amount) + "," + *vat + "," +
         brenvox::controls::quoted_text_literal(kind) + ",1);";
}

// The date is placed between quotes as it stands. Both outputs check it with is_request_date
// before they reach record_notice, so it is eight digits here.
std::string event_insert(const std::string& position, const std::string& date, std::int16_t operator_code,
                         int event) {
  return "insert mov__int (IntPosiz,IntData,IntOp,IntEv) values (" + position + ",'" + date + "'," +
         std::to_string(operator_code) + "," + std::to_string(event) + ");";
}

// Reads four neighbouring columns starting at street: 5 to 8 for the supply, 10 to 13 for the
// addressee. The labels stay when a value is empty, as in "Via Roma,12 Sc. In.3".
std::string address_tail(const ValueRow& row, int street) {
  return trimmed(row.text(street)) + "," + row.text(street + 1) + " Sc." + row.text(street + 2) + " In." +
         row.text(street + 3);
}

}  // namespace

// A number below 1 or past the row's end gives an empty FormValue, so a selection with fewer
// columns than expected is not read out of bounds. Testing c >= 1 first keeps a negative number
// from becoming a huge index.
FormValue ValueRow::column(int c) const {
  return c >= 1 && std::size_t(c) <= values.size() ? values[std::size_t(c) - 1] : FormValue();
}

std::string ValueRow::text(int c) const { return brenvox::controls::display_text(column(c)); }

bool is_request_date(const std::string& text) { return text.size() == 8 && all_digits(text); }

NoticeBatch select_notices(QueryControl& control, const ArrearsNoticeRun& run) {
  NoticeBatch batch;
  // Whether interest is printed is read from the statement's own text: "$true" anywhere in it
  // turns it on.
  batch.with_interest = run.statement.find("$true") != std::string::npos;
  control.TestoDal = run.statement;
  if (control.Send() != 0) return batch;
  const std::int32_t rows = control.ExecR();
  if (rows < 0) {
    control.ShowUnshownError();
    return batch;
  }
  // Set for zero rows too, so that a caller can tell an empty selection from a failed one.
  batch.selected = true;
  const std::int32_t columns = control.Colonne;
  for (std::int32_t r = 1; r <= rows; ++r) {
    ValueRow& row = batch.notices.emplace_back();
    for (std::int32_t c = 1; c <= columns; ++c) row.values.push_back(control.Dati(r, c));
  }
  return batch;
}

void record_notice(QueryControl& control, const ArrearsNoticeRun& run, const ValueRow& notice,
                   std::int16_t operator_code) {
  // The first event governs the whole recording: at 0 the flag, the charge and the second event
  // are left out as well.
  if (run.first_event <= 0) return;
  const auto id = whole_number(notice.column(notice_column::kCustomerId));
  const auto position = whole_number(notice.column(notice_column::kPosition));
  if (!id || !position) return;
  // This lookup and the one in charge_insert use the control for selects, so both finish before
  // the collected steps run.
  const auto versions = customer_versions(control, *id);
  if (!versions) return;
  // The steps run in this order: flag, charge, first event, second event. With a charge and two
  // events there are four; without them, two.
  std::vector<std::string> steps{"update ana__ute set utflpres='E' where iuteid in (" + *versions + ");"};
  if (auto charge = charge_insert(control, run, *id)) steps.push_back(std::move(*charge));
  steps.push_back(event_insert(*position, run.request_date, operator_code, run.first_event));
  if (run.second_event > 0) steps.push_back(event_insert(*position, run.request_date, operator_code, run.second_event));
  records::run_checked_together(control, steps);
}

NoticeStatement notice_statement(QueryControl& control, const ValueRow& notice, const std::string& request_date) {
  NoticeStatement statement;
  const auto id = whole_number(notice.column(notice_column::kCustomerId));
  if (!id) return statement;
  // The id is known to be a whole number, and the date relies on the caller's is_request_date
  // check.
  control.TestoDal = "$cursor=CalcEstr(" + *id + ",,'" + request_date + "',$false,0,0,$true);";
  if (control.Send() != 0) return statement;
  statement.count = control.ExecR();
  // A negative count skips the loop, so a failed statement has no rows.
  for (std::int32_t k = 1; k <= statement.count; ++k) {
    ValueRow& row = statement.rows.emplace_back();
    for (int c = 1; c <= statement_column::kCount; ++c) row.values.push_back(control.Dati(k, c));
  }
  return statement;
}

// Zero and negative amounts both count as not owed.
bool is_owed(const ValueRow& statement_row) {
  return decimal_of(statement_row.column(statement_column::kAmount)).units > 0;
}

std::string notice_amount(const FormValue& value) { return format_decimal(decimal_of(value), kAmountPattern); }

// Adds the decimals and formats once, so the sum does not depend on the printed texts.
std::string notice_total(const ValueRow& notice) {
  return format_decimal(decimal_of(notice.column(notice_column::kOwed)) +
                            decimal_of(notice.column(notice_column::kInterest)),
                        kAmountPattern);
}

// Needs the eight digits that is_request_date asks for, since substr throws when its start lies
// past the end. "05032024" becomes "05/03/2024".
std::string notice_date(const std::string& request_date) {
  return request_date.substr(0, 2) + "/" + request_date.substr(2, 2) + "/" + request_date.substr(4, 4);
}

// The two names come padded to their columns' widths, which differ.
std::string care_of(const ValueRow& notice) {
  if (trimmed(notice.text(notice_column::kAddressee)) == trimmed(notice.text(notice_column::kName))) return {};
  return notice.text(notice_column::kName) + " c/o";
}

std::string addressee_street(const ValueRow& notice) { return address_tail(notice, notice_column::kAddresseeStreet); }

std::string addressee_last_line(const ValueRow& notice) {
  const int c = notice_column::kAddresseeLastLine;
  return notice.text(c) + " " + notice.text(c + 1) + " " + notice.text(c + 2);
}

// The export passes ", " as joint and the print " alla ".
std::string supply_line(const ValueRow& notice, const std::string& joint) {
  return notice.text(notice_column::kSupplyWords) + joint + address_tail(notice, notice_column::kSupplyStreet);
}

}  // namespace tavrel::printing
