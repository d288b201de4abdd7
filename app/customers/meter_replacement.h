// The meter replacement ("Sostituzione") on the customer form's meters
// grid. A single meter entered but not yet active (state "#") opens in the
// meters form ready to be activated. With an active meter of open validity
// and a new meter entered beside it, the old meter is marked replaced and
// the new one's row removed in one checked transaction, and the meters form
// opens on the old meter with the new one's data for the user to complete
// the replacement. Without a new meter nothing changes.
#pragma once

namespace tavrel::customers {

class CustomerForm;

// The meters form's fields that the replacement fills.
namespace meter_field {
inline constexpr int kSerial = 0;
inline constexpr int kCalibre = 1;
inline constexpr int kValidFrom = 2;
inline constexpr int kValidTo = 3;
inline constexpr int kDigits = 4;
inline constexpr int kMaker = 5;
inline constexpr int kYear = 6;
inline constexpr int kState = 7;
inline constexpr int kOperationDate = 9;
inline constexpr int kMeterId = 10;
inline constexpr int kSocket = 11;
}  // namespace meter_field

// The meters grid's states and the end of an open validity.
inline constexpr const char* kMeterEntered = "#";
inline constexpr const char* kMeterActive = "A";
inline constexpr const char* kOpenValidityEnd = "31/12/2029";
inline constexpr const char* kOpenValidityEndInput = "31122029";

void replace_meter(CustomerForm& form);

}  // namespace tavrel::customers
