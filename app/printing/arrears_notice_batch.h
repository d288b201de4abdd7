// What the formal-notices print and export share: the customers the
// selection finds, copied before anything else runs; each customer's
// notice recorded in the database (legal flag, charge, events) in one
// transaction; each customer's account statement on the request day; and
// the texts both outputs write of a notice.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/printing/arrears_notice_run.h"
#include "controls/common/form_value.h"

namespace brenvox::corvinde {
class QueryControl;
}

namespace tavrel::printing {

// The selection's columns the notices read.
namespace notice_column {
constexpr int kCustomerId = 1, kPosition = 2, kName = 3, kSupplyWords = 4, kSupplyStreet = 5, kAddressee = 9,
              kAddresseeStreet = 10, kAddresseeLastLine = 14, kOwed = 17, kInterest = 18;
}
// The account statement's columns, in the order of its grid.
namespace statement_column {
constexpr int kPeriod = 1, kYear = 2, kDueDate = 3, kAmount = 4, kInterest = 5, kInvoiceNumber = 6,
              kInvoiceDate = 7, kCount = 7;
}

// One row of values, read by column number from 1.
struct ValueRow {
  std::vector<brenvox::controls::FormValue> values;

  brenvox::controls::FormValue column(int c) const;
  // The value as the query control shows it.
  std::string text(int c) const;
};

struct NoticeBatch {
  bool with_interest = false;  // the selection asks for arrears interest
  bool selected = false;       // the selection ran; its failure has been shown
  std::vector<ValueRow> notices;
};

// The request date names the output file, so only eight digits are taken.
bool is_request_date(const std::string& text);

// Runs the selection and copies its rows; none when it fails (the user is
// shown the engine's error) or finds none.
NoticeBatch select_notices(brenvox::corvinde::QueryControl& control, const ArrearsNoticeRun& run);

// Records the customer's notice when the run's first event code is above 0:
// the legal flag "E" on every version of the customer that TIuteId lists,
// the charge when an item is given and found once in the bill items, the
// first and the second event. All of it runs as one transaction; nothing is
// recorded when TIuteId's answer is not a list of ids.
void record_notice(brenvox::corvinde::QueryControl& control, const ArrearsNoticeRun& run, const ValueRow& notice,
                   std::int16_t operator_code);

// The customer's account statement on the request day: its row count
// (-1 when it fails) and its rows.
struct NoticeStatement {
  int count = -1;
  std::vector<ValueRow> rows;
};
NoticeStatement notice_statement(brenvox::corvinde::QueryControl& control, const ValueRow& notice,
                                 const std::string& request_date);
// Statement rows with nothing owed are left out of the notice.
bool is_owed(const ValueRow& statement_row);

// The texts of a notice.
std::string notice_amount(const brenvox::controls::FormValue& value);  // "###,##0.00"
std::string notice_total(const ValueRow& notice);                     // owed plus interest
std::string notice_date(const std::string& request_date);             // dd/mm/yyyy
// The customer's name and " c/o" when the addressee is someone else.
std::string care_of(const ValueRow& notice);
std::string addressee_street(const ValueRow& notice);
std::string addressee_last_line(const ValueRow& notice);
// The supply's words, `joint`, then its street, number, staircase and flat.
std::string supply_line(const ValueRow& notice, const std::string& joint);

}  // namespace tavrel::printing
