// The DAL texts that hand an installment plan to GeneraRate: the two
// session cursors shaped after testboll, one "$insertrow" per replaced bill
// and per plan row, the call and the cursors' removal. The values come from
// grid cells as the forms show them ("1.234,50", "15/01/2027"); amounts are
// read and written as exact decimals, never in exponent form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::customers::installment_batch {

// The declarations and the two selects that give the cursors their columns
// (they match no row), in the order they are sent.
const std::vector<std::string>& cursor_declarations();
// The removal of both cursors, in the order it is sent.
const std::vector<std::string>& cursor_removals();

// "$insertrow(blp,ID);" for a bill-id cell, or nullopt when the cell holds
// no number above 0 (empty, 0, negative or no number at all).
std::optional<std::string> bill_row(std::string_view bill_id_cell);

// "$insertrow(mbr,...);" for one plan row of the plan grid's eleven cells
// (period, installment number, due date, amount, interest, arrears item,
// arrears VAT, arrears taxable, interest item, interest VAT, interest
// taxable). The principal is the amount less the arrears' taxable amount;
// the interest cell is not passed on.
std::string plan_row(const std::vector<std::string>& cells);

// "GeneraRate(mbr,blp,ID,'DDMMYYYY','USER');", or nullopt when the customer
// id is no number.
std::optional<std::string> generation_call(std::string_view customer_id, std::string_view today,
                                           std::string_view user);

}  // namespace tavrel::customers::installment_batch
