// Argument conversions of the late-bound calls (see member_table.h).
#include "controls/common/member_table.h"

namespace brenvox::controls {

std::optional<std::int32_t> integer_argument(const FormValue& value, std::int32_t low, std::int32_t high) {
  const std::optional<double> number = to_number(value);
  const std::optional<std::int32_t> rounded = number ? round_to_long(*number) : std::nullopt;
  if (!rounded || *rounded < low || *rounded > high) return std::nullopt;
  return rounded;
}

}  // namespace brenvox::controls
