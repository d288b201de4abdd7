// The cash desk's fixed-width texts of the customer's bills: the header and
// the line of each open bill (the customer form's bills grid, one line per
// row, eleven fields each ending in "|", the last the amount still due),
// and the receipt line that adds the amount collected on the bill. The
// mask lists them in Courier, so that the columns line up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "controls/common/decimal_number.h"

namespace brenvox::forms {
class Grid;
}

namespace tavrel::customers {

// A bill the cash desk may collect on: its id (TESTBOLL.BLIDPRO) and what
// is still due on it.
struct OpenBill {
  std::int32_t bill_id = 0;
  brenvox::controls::Decimal amount_due;
};

// Padded with blanks on the left and cut to its last n characters.
std::string right_aligned(std::string_view text, std::size_t n);
// Padded with blanks on the right and cut to its first n characters.
std::string left_aligned(std::string_view text, std::size_t n);

// The header of the open-bill list, from the grid's title row.
std::string open_bills_header(const brenvox::forms::Grid& bills);

// What is still due on the grid's row: bill amount less credit less paid,
// each cell read the Italian way.
brenvox::controls::Decimal bill_row_due(const brenvox::forms::Grid& bills, int row);
// The row's bill id; 0 when the cell holds none.
std::int32_t bill_row_id(const brenvox::forms::Grid& bills, int row);

// The open-bill line of the grid's row, ending with `due`.
std::string open_bill_line(const brenvox::forms::Grid& bills, int row, brenvox::controls::Decimal due);

// An open-bill line followed by the amount collected on the bill.
std::string receipt_line(const std::string& open_bill_line, brenvox::controls::Decimal collected);

}  // namespace tavrel::customers
