// The conversion routines of the date and time types, all with the one
// signature of the conversion matrix (ConversionRoutine):
//   length   in: the target's capacity in bytes; out: the length produced
//            (0 when the routine fails, the width required when a date or
//            time target is too small);
//   scale    the target's scale;
//   target   the target's data;
//   source_length, source_scale, source: the source's length, scale and data.
// Each returns 0 or a negative engine error code, which it also leaves in the
// last conversion code. Text routines read the running settings
// (datetime_running_settings). Integers and floats are the in-record images
// of the value library (host order).
#pragma once

#include <cstdint>

#include "engine/values/conversion_routine.h"

namespace brenvox {

#define BRENVOX_DATETIME_CONVERSION(name)                                                  \
  ErrorCode name(std::uint32_t* length, unsigned scale, std::uint8_t* target,              \
                 std::uint32_t source_length, unsigned source_scale, const std::uint8_t* source)

// To text: the characters, then a zero byte when there is room; -413 when the
// capacity is too small.
BRENVOX_DATETIME_CONVERSION(date_to_text);
BRENVOX_DATETIME_CONVERSION(time_to_text);
BRENVOX_DATETIME_CONVERSION(timestamp_to_text);

// From text of source_length bytes (a zero byte ends it); -10002 when the
// text does not read as a value of the type.
BRENVOX_DATETIME_CONVERSION(date_parse);
BRENVOX_DATETIME_CONVERSION(time_parse);
BRENVOX_DATETIME_CONVERSION(timestamp_parse);

// To SIGNED or UNSIGNED of 1, 2 or 4 bytes (the low bytes of the number).
BRENVOX_DATETIME_CONVERSION(timestamp_to_clock);   // seconds of the local time since the epoch
BRENVOX_DATETIME_CONVERSION(time_to_seconds);      // seconds since midnight
BRENVOX_DATETIME_CONVERSION(date_to_day_number);   // 1 for 1 January of year 1

// From SIGNED of 1, 2 or 4 bytes, and from UNSIGNED (zero-extended).
BRENVOX_DATETIME_CONVERSION(timestamp_from_clock);
BRENVOX_DATETIME_CONVERSION(time_from_seconds);
BRENVOX_DATETIME_CONVERSION(date_from_day_number);
BRENVOX_DATETIME_CONVERSION(timestamp_from_unsigned);
BRENVOX_DATETIME_CONVERSION(time_from_unsigned);
BRENVOX_DATETIME_CONVERSION(date_from_unsigned);

// To and from FLOAT of 4 or 8 bytes.
BRENVOX_DATETIME_CONVERSION(time_to_float);
BRENVOX_DATETIME_CONVERSION(date_to_float);
BRENVOX_DATETIME_CONVERSION(timestamp_to_float);
BRENVOX_DATETIME_CONVERSION(time_from_float);
BRENVOX_DATETIME_CONVERSION(date_from_float);
BRENVOX_DATETIME_CONVERSION(timestamp_from_float);

// Among the three types.
BRENVOX_DATETIME_CONVERSION(date_to_timestamp);    // time 00:00:00.00
BRENVOX_DATETIME_CONVERSION(time_to_timestamp);    // date part all zeros
BRENVOX_DATETIME_CONVERSION(timestamp_time_part);
BRENVOX_DATETIME_CONVERSION(timestamp_date_part);

// Binary images (the bytes of a BINARY value, year big-endian). To an image:
// the bytes, the rest of the target zeroed, 12106 when they do not all fit.
// From an image: the target must be 4, 4 or 8 bytes wide (else -12130) and
// the source exactly as long (else -12135).
BRENVOX_DATETIME_CONVERSION(time_to_image);
BRENVOX_DATETIME_CONVERSION(date_to_image);
BRENVOX_DATETIME_CONVERSION(timestamp_to_image);
BRENVOX_DATETIME_CONVERSION(time_from_image);
BRENVOX_DATETIME_CONVERSION(date_from_image);
BRENVOX_DATETIME_CONVERSION(timestamp_from_image);

#undef BRENVOX_DATETIME_CONVERSION

}  // namespace brenvox
