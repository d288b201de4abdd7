// The cash desk's registration, run by the main toolbar's Print key: the
// reason, the mandatory fields, the dates against the company's day
// windows and the amount are checked; then Incasso posts the amount (on
// the chosen bill, or spread over the ticked bills in list order), each
// call run at once and checked; the events are written or removed, the
// legal-office flag cleared, the receipt printed, the mask closed and the
// customer form read again. A refused or failed Incasso stops everything
// after it. Amounts are exact decimals from the fields to the DAL text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/customers/open_bill_lines.h"

namespace tavrel::customers {

class CashDesk;

// One Incasso of a multiple collection: the list line it collects on, the
// amount, and whether it is written in the form of a bill paid in full.
struct Collection {
  std::size_t line = 0;
  brenvox::controls::Decimal amount;
  bool paid_in_full = false;
  bool remainder = false;  // what is left after the last ticked bill
};

// Spreads `amount` over the ticked lines in order: each bill takes what it
// owes while the amount lasts, the one where it runs out takes the rest,
// and what is left after the last ticked bill goes on that bill.
std::vector<Collection> spread_collection(brenvox::controls::Decimal amount, const std::vector<OpenBill>& bills,
                                          const std::vector<bool>& ticked);

// The amount as Incasso takes it: a bill paid in full as " 30.1" (a blank
// before a number that is not negative), a part payment or a remainder with
// "0" in place of the blank ("020"). A fraction keeps the 0 before its point
// (" 0.5", "0.5"), which DAL needs. Never in exponent form.
std::string collection_amount_text(brenvox::controls::Decimal amount, bool paid_in_full);

// The Incasso call; `amount` as written, the registration date quoted only
// when it has exactly eight characters.
struct IncassoCall {
  std::string reason, amount, operation_date, registration_date, customer;
  std::int32_t bill = 0;
  std::int16_t operator_code = 0;
};
std::string incasso_statement(const IncassoCall& call);

// The Print key of the mask.
void register_movement(CashDesk& mask);

}  // namespace tavrel::customers
