// Invoice numbering and the registration of a bill document at its first
// confirmed print. No counter is kept: the next number is derived from the
// bills already numbered, per series letter (the series without letter is
// one of its own) and per calendar year of issue.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controls/common/decimal_number.h"
#include "app/records/company_record.h"
#include "controls/common/form_value.h"

namespace tavrel::printing {

class DocumentQuery;

// The number the next document of `series` issued in `year` (four digits)
// would get: the highest number of that series among the bills issued from
// 1 January of that year on, plus 1 (1 for the first). 0 when the query
// fails; the query control has shown why.
std::int32_t NextInvoiceNumber(DocumentQuery& query, std::string_view series, std::string_view year);

// What registering a bill document stores.
struct BillRegistration {
  std::int32_t bill_id = 0;
  std::string series;
  std::int16_t year = 0;  // of the issue date: the numbering's year
  brenvox::controls::FormValue issue_date;
  std::string kind;  // the document's kind letter
  brenvox::controls::Decimal amount;    // the bill's stored total
  std::int32_t customer_id = 0;
};

// The accounting movement a registration writes: invoices paid by direct
// debit or through the postal account ("B", "P") post their amount as a
// debit, credit notes ("N") and losses on credit ("Y") post their magnitude
// as a credit. No movement (reason 0) for the other kinds, or when the
// company record has no reason code above 0 for the kind.
struct AccountMovement {
  std::int16_t reason = 0;
  brenvox::controls::Decimal amount;
};
AccountMovement movement_of(const records::CompanyFields& company, std::string_view kind, brenvox::controls::Decimal amount);

// Numbers the bill and registers it in one transaction of the database
// (RegistraDocumento): the number is allocated there, under a lock, so two
// workstations never store the same one. The number stored; nullopt when
// nothing was stored, after the query control has shown the database's
// reason.
std::optional<std::int32_t> RegisterBillDocument(DocumentQuery& query, const records::CompanyFields& company,
                                                 std::int16_t operator_code, const BillRegistration& bill);

}  // namespace tavrel::printing
