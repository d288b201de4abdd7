// The customer form's detail grids answering the mouse and the keyboard:
// a click selects a row, a double-click opens what belongs to a bill or a
// new row for entry, a right click opens the row for editing, Ctrl copies
// a grid and a scroll moves the row editors with it. The grids' numbers and
// the columns their events and the deletions read live here.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::forms {
class Grid;
}

namespace tavrel::customers {

class CustomerForm;

// The seven detail grids of Grid1, by index.
inline constexpr int kConsumptionGrid = 0;
inline constexpr int kBillsGrid = 1;
inline constexpr int kReadingsGrid = 2;
inline constexpr int kItemsGrid = 3;
inline constexpr int kNotesGrid = 4;
inline constexpr int kEventsGrid = 5;
inline constexpr int kMetersGrid = 6;

// The bills grid's columns.
namespace bills_column {
inline constexpr int kDocumentNumber = 2;
inline constexpr int kSuffix = 3;
inline constexpr int kIssueDate = 4;
inline constexpr int kPaymentDate = 6;
inline constexpr int kBillId = 10;
}  // namespace bills_column

// The consumption grid's column with the id of the bill that charged the period.
inline constexpr int kConsumptionBillId = 10;

// The columns of the other grids that identify a row.
namespace readings_column {
inline constexpr int kDate = 0;  // dd/mm/yyyy
inline constexpr int kMeterSerial = 2;
}  // namespace readings_column
namespace items_column {
inline constexpr int kId = 8;
}  // namespace items_column
namespace notes_column {
inline constexpr int kText = 1;
inline constexpr int kId = 2;
}  // namespace notes_column
namespace events_column {
inline constexpr int kId = 3;
}  // namespace events_column

// The installment-plan form, opened by name when a maker makes it.
inline constexpr const char* kInstallmentPlanForm = "Rateizzazione";
inline constexpr const char* kPrintPlanTooltip = "Stampa piano rateizzazione";
inline constexpr const char* kMovementsCaption = "Movimenti contabili";
inline constexpr const char* kBillDetailCaption = "Dettaglio fattura n.";

void wire_customer_grids(CustomerForm& form);

// The text of a cell of the grid's current row; the column is made current
// first, as the grids' readers expect.
std::string current_cell(brenvox::forms::Grid& grid, int col);

// The document information's name of a bill's kind letter (bltippa); empty
// for a letter it does not know.
std::string document_kind_text(std::string_view kind);

}  // namespace tavrel::customers
