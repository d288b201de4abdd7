// The customer form's fields, grids and grid columns that the toolbar
// commands read and write, by the indexes of the form's definition.
#pragma once

namespace tavrel::customers {

namespace customer_field {
inline constexpr int kCode = 0;
inline constexpr int kFullName = 1;
inline constexpr int kBirthDate = 2;
inline constexpr int kSex = 3;
inline constexpr int kSearchDate = 4;  // the reference date of the commands' work
inline constexpr int kFiscalCode = 8;
inline constexpr int kBirthPlace = 9;
inline constexpr int kCustomerId = 27;
inline constexpr int kFirstName = 76;
}  // namespace customer_field

namespace grid {
inline constexpr int kBills = 1;
inline constexpr int kReadings = 2;
inline constexpr int kMeters = 6;
}  // namespace grid

namespace bill_column {
inline constexpr int kNumber = 2;
inline constexpr int kIssueDate = 4;
inline constexpr int kAmount = 7;
inline constexpr int kCredit = 8;
inline constexpr int kPaid = 9;
inline constexpr int kBillId = 10;
}  // namespace bill_column

namespace reading_column {
inline constexpr int kDate = 0;
inline constexpr int kReading = 1;
inline constexpr int kSerial = 2;
}  // namespace reading_column

// The readings grid's row editors (Fendrix2).
namespace reading_editor {
inline constexpr int kDate = 23;
inline constexpr int kReading = 24;
inline constexpr int kSerial = 25;
}  // namespace reading_editor

namespace meter_column {
inline constexpr int kSerial = 0;
inline constexpr int kCalibre = 1;
inline constexpr int kDigits = 2;
inline constexpr int kMaker = 3;
inline constexpr int kYear = 4;
inline constexpr int kState = 5;
inline constexpr int kValidTo = 7;
inline constexpr int kSocket = 8;
inline constexpr int kMeterId = 10;
}  // namespace meter_column

}  // namespace tavrel::customers
