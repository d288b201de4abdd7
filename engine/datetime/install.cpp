/*
 * Connects the date and time code to the value library by registering conversion routines, an add
 * and a difference function, and a display width function. The arithmetic adapters decode stored
 * bytes, call the matching primitive and pick up its error from the last conversion code.
 * datetime_install has to run before the value library can use any of these.
 */
#include "engine/datetime/install.h"

#include <limits>

#include "engine/datetime/arithmetic.h"
#include "engine/datetime/matrix_cells.h"
#include "engine/datetime/picture.h"
#include "engine/datetime/settings.h"
#include "engine/datetime/storage.h"
#include "engine/values/calc_state.h"
#include "engine/values/datetime_bridge.h"
#include "engine/wire/type_word.h"

namespace brenvox {
namespace {

// The result is written on failure too, and then holds the original value, because the primitives
// return their input on error. Any storage code other than SC_TIME and SC_DATE is treated as a
// timestamp.
ErrorCode add(unsigned storage, std::uint8_t* result, const std::uint8_t* value, std::int32_t n) {
  switch (storage) {
    case SC_TIME: time_to_bytes(time_add_seconds(time_from_bytes(value), n), result); break;
    case SC_DATE: date_to_bytes(date_add_days(date_from_bytes(value), n), result); break;
    default: timestamp_to_bytes(timestamp_add_seconds(timestamp_from_bytes(value), n), result); break;
  }
  return last_conversion_code();
}

ErrorCode difference(unsigned storage, std::int32_t* out, const std::uint8_t* a,
                     const std::uint8_t* b) {
  std::int64_t d;
  switch (storage) {
    case SC_TIME: d = time_diff_seconds(time_from_bytes(a), time_from_bytes(b)); break;
    case SC_DATE: d = date_diff_days(date_from_bytes(a), date_from_bytes(b)); break;
    default: d = timestamp_diff_seconds(timestamp_from_bytes(a), timestamp_from_bytes(b)); break;
  }
  const ErrorCode code = last_conversion_code();
  // On an error *out is left untouched.
  if (code < 0) return code;
  // The result is a 4-byte SIGNED: a difference it cannot hold is an error,
  // not a wrapped number.
  if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
    return set_conversion_code(err::kDateCalculation);
  *out = static_cast<std::int32_t>(d);
  return code;
}

std::uint32_t display_width(unsigned storage) {
  // The settings are read at each call, so the width is not fixed at installation.
  return static_cast<std::uint32_t>(datetime_display_width(datetime_running_settings(), static_cast<int>(storage)));
}

}  // namespace

void datetime_install() {
  // Both functions must return the same type for this braced list to compile.
  for (auto cells : {datetime_matrix_cells(), datetime_text_cells()})
    for (const DateTimeCell& c : cells) set_datetime_conversion(c.source, c.target, c.routine);
  set_datetime_arithmetic({add, difference});
  set_datetime_display_width(display_width);
}

}  // namespace brenvox
