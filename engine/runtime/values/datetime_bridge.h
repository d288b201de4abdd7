// Entry points for the date and time code, which is built on top of the
// value library: it installs its conversion routines for the matrix cells
// that involve TIME, DATE or TIMESTAMP (text forms, numbers, each other) and
// its calendar arithmetic. Until a routine is installed, its cell answers
// -10114 "Function not implemented".
#pragma once

#include <cstdint>

#include "engine/runtime/values/conversion_routine.h"

namespace brenvox {

// Cells with a TIME, DATE or TIMESTAMP source or target other than the byte
// copies that the matrix does itself (BINARY/VARBIN images, same code).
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

}  // namespace brenvox
