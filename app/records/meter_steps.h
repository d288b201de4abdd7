// What the record-form engine knows of the meter form "Misuratori": its
// fields by index (its save and replacement steps read them, the customer
// form's meter commands fill them), and the reading row they record for a
// meter on a supply position.
#pragma once

#include <string>

#include "controls/common/form_value.h"
#include "controls/inputfield/input_field.h"

namespace tavrel::records {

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

// A reading field holds a reading only when one was typed, in digits (0
// is one); an empty field, whose value is 0 too, sends no reading row.
bool reading_typed(const brenvox::fendrix::InputField& field);

// A typed serial as it stands inside a quoted DAL literal.
std::string serial_in_literal(const std::string& serial);

// The eight DAL digits of a date value.
std::string dal_date(const brenvox::controls::FormValue& date);
// The eight DAL digits of a date field's date: its value when that is a
// date, else its input (a loaded row's date comes as the engine's text);
// empty when the field holds no date.
std::string dal_date(const brenvox::fendrix::InputField& field);

// "insert mov__let (ltposiz,ltdata,ltletmc,ltmatri) values (...);": a
// reading of the meter `serial` (as typed) on the position at the date
// (eight DAL digits).
std::string meter_reading_insert(const std::string& position, const std::string& dal_date,
                                 const std::string& reading, const std::string& serial);

}  // namespace tavrel::records
