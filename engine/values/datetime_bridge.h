// Entry points for the date and time code, which is built on top of the
// value library: it installs its conversion routines for the matrix cells
// that involve TIME, DATE or TIMESTAMP, its calendar arithmetic and the
// display width of its types (engine/datetime/install.h). Until
// they are installed, those cells and operations answer -10114 "Function not
// implemented".
#pragma once

#include <cstdint>

#include "engine/values/conversion_routine.h"

namespace brenvox {

// The routine of a cell with a TIME, DATE or TIMESTAMP source or target.
// Cells with a text or VARBIN side take the bare routine: it reads or writes
// the characters (or image bytes) only, and the matrix adds the counts,
// terminators and CHAR justification of those codes.
void set_datetime_conversion(unsigned source_code, unsigned target_code, ConversionRoutine routine);
ConversionRoutine datetime_conversion(unsigned source_code, unsigned target_code);

struct DateTimeArithmetic {
  // value + n (seconds for TIME and TIMESTAMP, days for DATE) into result;
  // the code of the error, 0 on success.
  ErrorCode (*add)(unsigned storage, std::uint8_t* result, const std::uint8_t* value,
                   std::int32_t n) = nullptr;
  // a - b in seconds or days.
  ErrorCode (*difference)(unsigned storage, std::int32_t* out, const std::uint8_t* a,
                          const std::uint8_t* b) = nullptr;
};

void set_datetime_arithmetic(const DateTimeArithmetic& arithmetic);
const DateTimeArithmetic& datetime_arithmetic();

// Characters of a TIME, DATE or TIMESTAMP value's text under the running
// format (storage code 8, 9 or 10).
using DateTimeDisplayWidth = std::uint32_t (*)(unsigned storage);
void set_datetime_display_width(DateTimeDisplayWidth routine);
DateTimeDisplayWidth datetime_display_width_routine();

}  // namespace brenvox
