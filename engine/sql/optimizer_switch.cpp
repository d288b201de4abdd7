// The BRENVOX_OPTIMIZER switch.
#include "engine/sql/optimizer_switch.h"

#include <cstdlib>
#include <string_view>

namespace brenvox::sql {

// Compares the variable's text exactly with four spellings, so an unset, empty or differently
// spelled value leaves the optimizer on.
bool optimizer_enabled() {
  const char* setting = std::getenv("BRENVOX_OPTIMIZER");
  if (!setting) return true;
  const std::string_view s(setting);
  return !(s == "off" || s == "0" || s == "no" || s == "OFF");
}

}  // namespace brenvox::sql
