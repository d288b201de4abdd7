// The meters form's fields by index (its own steps read them, the customer
// form's meter commands fill them) and the steps it adds to the engine's
// save and duplicate: a meter fitted to a supply position carries its
// serial to the customer's record and its readings to the readings table.
#pragma once

#include <functional>
#include <string>

#include "app/records/data_form.h"
#include "controls/common/form_value.h"

namespace tavrel::master_data {

namespace meter_field {
inline constexpr int kSerial = 0;
inline constexpr int kCalibre = 1;
inline constexpr int kValidFrom = 2;
inline constexpr int kValidTo = 3;
inline constexpr int kDigits = 4;
inline constexpr int kMaker = 5;
inline constexpr int kYear = 6;
inline constexpr int kState = 7;
inline constexpr int kPosition = 8;  // the supply position the meter serves
inline constexpr int kOperationDate = 9;
inline constexpr int kMeterId = 10;  // the key
inline constexpr int kSocket = 11;
inline constexpr int kLastReading = 12;  // of the replaced meter
inline constexpr int kFirstReading = 13;  // of the new meter
inline constexpr int kReplacedSerial = 14;
}  // namespace meter_field

// After the save of a loaded meter: the open record of the customer it is
// fitted to takes its serial, and its first reading is recorded when one
// was typed. False when the engine refused one.
bool save_fitted_meter(records::DataForm& form);

// Duplica on a meter fitted to a supply position replaces it: taken from
// the fields before the new version is stored, the step that, once it was
// stored, gives the customer the new serial from the operation date on and
// records the old meter's last and the new meter's first readings. Empty
// for a meter fitted to no position.
records::DataForm::AfterDuplicate meter_replacement(records::DataForm& form);

}  // namespace tavrel::master_data
