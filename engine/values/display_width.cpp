/*
 * Computes how many characters a value or a type needs as text, switching on the storage code.
 * Strings with data at hand are measured from it; otherwise the width comes from the declared
 * length. Number widths use the running format of the calling thread, so they change with its
 * pictures.
 */
#include "engine/values/display_width.h"

#include <cstring>

#include "engine/values/calc_state.h"
#include "engine/values/datetime_bridge.h"
#include "engine/values/format_params.h"
#include "engine/values/value.h"

namespace brenvox {

namespace {

std::uint32_t separators(std::uint32_t length, unsigned scale, const NumberFormat& n) {
  // A packed number of length bytes holds 2 * length - 1 digits. Length 5 with scale 2 leaves 7
  // before the point, hence (7 - 1) / 3 = 2 separators. Signed arithmetic keeps a scale above the
  // digit count from wrapping.
  const long digits = 2 * static_cast<long>(length) - 1 - static_cast<long>(scale);
  return n.thousands && digits >= 1 ? static_cast<std::uint32_t>((digits - 1) / 3) : 0;
}

}  // namespace

std::uint32_t value_display_width(TypeWord type, bool is_null, const std::uint8_t* data) {
  const FormatParameterBlock& f = running_format();
  const std::uint32_t length = type_length(type);
  const bool has_data = !is_null && data != nullptr;
  const unsigned scale = type_scale(type) == kScaleUndeclared ? 0 : type_scale(type);
  switch (type_storage(type)) {
    case SC_UNICODE: return length >= 2 ? (length - 2) / 2 : 0;
    case SC_BINARY:
    case SC_LONGBIN: return f.binary_as_hex ? 2 * length : length;
    case SC_VARBINARY: {
      const std::uint32_t n = has_data ? counted_length(data) : (length >= 2 ? length - 2 : 0);
      return f.binary_as_hex ? 2 * n : n;
    }
    case SC_OBJNAME:
    case SC_CSTRING:
      if (has_data) {
        // The search stops at length, so a text filling its field needs no zero byte.
        const void* z = std::memchr(data, 0, length);
        return z ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(z) - data) : length;
      }
      return length >= 1 ? length - 1 : 0;
    case SC_CHAR:
    case SC_LONGCHAR: return length;
    case SC_VARCHAR: return has_data ? counted_length(data) : (length >= 2 ? length - 2 : 0);
    case SC_TIME:
    case SC_DATE:
    case SC_TIMESTAMP:
      if (auto width = datetime_display_width_routine()) return width(type_storage(type));
      set_last_conversion_code(err::kNotImplemented);
      return 0;
    case SC_BOOLEAN: return 6;
    case SC_UNSIGNED: return length == 1 ? 3 : length == 2 ? 5 : 11;
    case SC_SIGNED: return length == 1 ? 4 : length == 2 ? 6 : 11;
    case SC_FLOAT: return length == 4 ? 13 : length == 8 ? 22 : 26;
    // Length 5, scale 2: 9 digits, sign and point make 11, plus 2 separators gives 13.
    case SC_DECIMAL: return 2 * length + 1 + separators(length, scale, f.number);
    case SC_MONEY: {
      // Parentheses take two characters where a minus sign takes one.
      const bool minus = f.money.flags & MoneyFormat::kMinusSign;
      return 2 * length + (minus ? 1 : 2) + separators(length, scale, f.money.number) +
             static_cast<std::uint32_t>(std::strlen(f.money.currency));
    }
    default:
      set_last_conversion_code(err::kIllegalTypeInConversion);
      return 0;
  }
}

}  // namespace brenvox
