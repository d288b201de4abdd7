// The customer form's detail grids answering the mouse and the keyboard:
// a click selects a row, a double-click opens what belongs to a bill or a
// new row for entry, a right click opens the row for editing, Ctrl copies
// a grid and a scroll moves the row editors with it.
#pragma once

#include <string>
#include <string_view>

#include "app/customers/customer_indexes.h"

namespace brenvox::forms {
class Grid;
}

namespace tavrel::customers {

class CustomerForm;

// The installment-plan form, opened by name when a maker makes it.
inline constexpr const char* kInstallmentPlanForm = "Rateizzazione";
inline constexpr const char* kPrintPlanTooltip = "Stampa piano rateizzazione";
inline constexpr const char* kBillDetailCaption = "Dettaglio fattura n.";

void wire_customer_grids(CustomerForm& form);

// The text of a cell of the grid's current row; the column is made current
// first, as the grids' readers expect.
std::string current_cell(brenvox::forms::Grid& grid, int col);

// The document information's name of a bill's kind letter (bltippa); empty
// for a letter it does not know.
std::string document_kind_text(std::string_view kind);

}  // namespace tavrel::customers
