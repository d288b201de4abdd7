/*
 * Keeps the installed date and time routines in file-wide slots that setters overwrite and getters
 * read back, without any locking.
 */
#include "engine/values/datetime_bridge.h"

namespace brenvox {

namespace {
// Codes 1..16 index directly, leaving row and column 0 spare; a cell stays null until a routine is
// installed.
ConversionRoutine g_cells[17][17] = {};
DateTimeArithmetic g_arithmetic;
DateTimeDisplayWidth g_display_width = nullptr;
}  // namespace

void set_datetime_conversion(unsigned source_code, unsigned target_code, ConversionRoutine routine) {
  if (source_code <= 16 && target_code <= 16) g_cells[source_code][target_code] = routine;
}

ConversionRoutine datetime_conversion(unsigned source_code, unsigned target_code) {
  return source_code <= 16 && target_code <= 16 ? g_cells[source_code][target_code] : nullptr;
}

void set_datetime_arithmetic(const DateTimeArithmetic& arithmetic) { g_arithmetic = arithmetic; }
const DateTimeArithmetic& datetime_arithmetic() { return g_arithmetic; }

void set_datetime_display_width(DateTimeDisplayWidth routine) { g_display_width = routine; }
DateTimeDisplayWidth datetime_display_width_routine() { return g_display_width; }

}  // namespace brenvox
