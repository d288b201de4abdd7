// The customer form's fields, detail grids, grid columns and row editors
// that its own code and the commands read and write, by the indexes of the
// form's definition. Masks and prints of other parts read the same
// indexes, so they never change.
#pragma once

namespace tavrel::customers {

// Master fields (Fendrix1).
namespace customer_field {
inline constexpr int kCode = 0;
inline constexpr int kFullName = 1;
inline constexpr int kBirthDate = 2;
inline constexpr int kSex = 3;
inline constexpr int kSearchDate = 4;  // the reference date of the commands' work
inline constexpr int kValidFrom = 5;
inline constexpr int kValidTo = 6;
inline constexpr int kFiscalCode = 8;
inline constexpr int kBirthPlace = 9;
inline constexpr int kMeterSerial = 24;
inline constexpr int kCustomerId = 27;
inline constexpr int kFirstCharge = 38;  // 38 to 40, their VAT codes 41 to 43
inline constexpr int kLastChargeVat = 43;
inline constexpr int kStatus = 44;
inline constexpr int kCredit = 45;
inline constexpr int kFirstVatRate = 48;  // 48 to 50, copied by the VAT codes' lookups
inline constexpr int kFirstName = 76;
}  // namespace customer_field

// The seven detail grids of Grid1.
inline constexpr int kConsumptionGrid = 0;
inline constexpr int kBillsGrid = 1;
inline constexpr int kReadingsGrid = 2;
inline constexpr int kItemsGrid = 3;
inline constexpr int kNotesGrid = 4;
inline constexpr int kEventsGrid = 5;
inline constexpr int kMetersGrid = 6;

// The consumption grid's column with the id of the bill that charged the period.
inline constexpr int kConsumptionBillId = 10;

namespace bills_column {
inline constexpr int kDocumentNumber = 2;
inline constexpr int kSuffix = 3;
inline constexpr int kIssueDate = 4;
inline constexpr int kPaymentDate = 6;
inline constexpr int kAmount = 7;
inline constexpr int kCredit = 8;
inline constexpr int kPaid = 9;
inline constexpr int kBillId = 10;
}  // namespace bills_column

namespace readings_column {
inline constexpr int kDate = 0;  // dd/mm/yyyy
inline constexpr int kReading = 1;
inline constexpr int kMeterSerial = 2;
inline constexpr int kOperator = 4;
}  // namespace readings_column

// The readings grid's row editors (Fendrix2).
namespace reading_editor {
inline constexpr int kDate = 23;
inline constexpr int kReading = 24;
inline constexpr int kSerial = 25;
}  // namespace reading_editor

namespace items_column {
inline constexpr int kId = 8;
}  // namespace items_column

namespace notes_column {
inline constexpr int kText = 1;
inline constexpr int kId = 2;
}  // namespace notes_column

namespace events_column {
inline constexpr int kOperator = 1;
inline constexpr int kId = 3;
}  // namespace events_column

namespace meters_column {
inline constexpr int kSerial = 0;
inline constexpr int kCalibre = 1;
inline constexpr int kDigits = 2;
inline constexpr int kMaker = 3;
inline constexpr int kYear = 4;
inline constexpr int kState = 5;
inline constexpr int kValidTo = 7;
inline constexpr int kSocket = 8;
inline constexpr int kMeterId = 10;
}  // namespace meters_column

}  // namespace tavrel::customers
