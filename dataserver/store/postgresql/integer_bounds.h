// The range of a DAL integer of 1, 2 or 4 bytes, as the SQL written for
// PostgreSQL checks a converted value against it.
#pragma once

#include <cstdint>

namespace dataserver::postgresql {

struct IntegerBounds {
  std::int64_t lowest, highest;
};

inline IntegerBounds integer_bounds(unsigned width, bool is_signed) {
  if (is_signed) return {-(std::int64_t{1} << (8 * width - 1)), (std::int64_t{1} << (8 * width - 1)) - 1};
  return {0, (std::int64_t{1} << (8 * width)) - 1};
}

}  // namespace dataserver::postgresql
