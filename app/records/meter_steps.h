// What the record-form engine knows of the meter form "Misuratori": the
// fields its own save and replacement steps read, and the reading row they
// record for a meter on a supply position.
#pragma once

#include <string>

#include "controls/common/form_value.h"

namespace tavrel::records {

namespace meter_field {
inline constexpr int kSerial = 0;
inline constexpr int kValidFrom = 2;
inline constexpr int kValidTo = 3;
inline constexpr int kPosition = 8;  // the supply position the meter serves
inline constexpr int kLastReading = 12;  // of the replaced meter
inline constexpr int kFirstReading = 13;  // of the new meter
inline constexpr int kReplacedSerial = 14;
}  // namespace meter_field

// The eight DAL digits of a date value.
std::string dal_date(const brenvox::controls::FormValue& date);

// "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (...);": a
// reading of the meter `serial` on the position at the date.
std::string meter_reading_insert(const std::string& position, const brenvox::controls::FormValue& date,
                                 const std::string& reading, const std::string& serial);

}  // namespace tavrel::records
