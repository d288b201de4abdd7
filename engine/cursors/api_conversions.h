// The caller's own conversion routines of a session, one per pair (source
// DAL type number, target type code); the target code may be any code the
// caller's routines understand. The table is made with the first
// registration and freed when its last entry goes. Used by the cursor
// API's bindings and XCLConvert, under the busy flag.
#pragma once

#include "engine/include/brenvox/xcl.h"

#include <cstdint>
#include <vector>

namespace brenvox {

struct SessionRecord;

struct XclConversionEntry {
  std::uint16_t source = 0;
  std::uint16_t target = 0;
  XclConversionRoutine routine = nullptr;
};

struct XclConversionTable {
  std::vector<XclConversionEntry> entries;
};

// The routine of the pair, or null (a negative target has none).
XclConversionRoutine xcl_find_conversion(const SessionRecord* s, std::int32_t source, std::int32_t target);
// Registers the routine (replacing the pair's routine); false without memory,
// the table then as it was.
bool xcl_register_conversion(SessionRecord* s, std::uint16_t source, std::uint16_t target,
                             XclConversionRoutine routine);
// Removes the pair's entry, if any; the table goes with its last entry.
void xcl_remove_conversion(SessionRecord* s, std::uint16_t source, std::uint16_t target);
// The session's table, whatever it holds (the session is closing).
void xcl_conversions_free(SessionRecord* s);

}  // namespace brenvox
