// One output item of the engine as a forms' value, by its DAL type number:
// CHAR and VARCHAR as text (the engine's default delivers every type so;
// the control asks for the others as themselves),
// BOOLEAN as Boolean, SMINT and INTEGER as integers,
// SMFLOAT and FLOAT as numbers, DECIMAL as a number and MONEY as Currency,
// DATE, TIME and TIMESTAMP as dates (a TIME on 31/12/1899). The bytes are
// those CLGetItem copies, in this machine's byte order.
#pragma once

#include <cstdint>
#include <span>

#include "controls/common/form_value.h"

namespace brenvox::corvinde {

// The DAL type numbers that CLGetItem reports.
enum DalType : std::uint16_t {
  kDalBoolean = 1,
  kDalSmallInt = 2,
  kDalInteger = 3,
  kDalSmallFloat = 4,
  kDalFloat = 5,
  kDalDate = 6,
  kDalTime = 7,
  kDalTimestamp = 8,
  kDalChar = 9,
  kDalDecimal = 10,
  kDalMoney = 11,
  kDalVarchar = 12,
};

// Whether items of the type are read and converted; the others (long
// values, binaries, cursors and the rest) are taken unread and give Empty.
bool item_type_is_read(std::uint16_t type);

// The value of an item of a read type. scale: the decimal places that
// CLGetItem reported (DECIMAL and MONEY). Bytes too few for the type, or a
// date the calendar lacks, give Empty.
controls::FormValue item_value(std::uint16_t type, std::span<const std::uint8_t> bytes, std::uint16_t scale);

}  // namespace brenvox::corvinde
