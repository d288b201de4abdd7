// Display width of a type (or of a value of it) in characters.
#pragma once

#include <cstdint>

#include "engine/wire/type_word.h"

namespace brenvox {

// With is_null set (or no data) the width of the type; -12130 goes to the
// last conversion code for a type without a text form (width 0).
std::uint32_t value_display_width(TypeWord type, bool is_null, const std::uint8_t* data);
inline std::uint32_t type_display_width(TypeWord type) {
  return value_display_width(type, true, nullptr);
}

}  // namespace brenvox
