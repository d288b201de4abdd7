// Constant tests. Integers and floats are read from the literal's stored
// image; decimal and money literals are compared with a literal of the same
// type made from the integer asked about.
#include "engine/sql/constant_tests.h"

#include <algorithm>
#include <cstring>

#include "engine/sql/node_compare.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/conversion.h"
#include "engine/values/number_image.h"

namespace brenvox::sql {
namespace {

constexpr TypeWord kIntegerType = 0x400D;

// The literal's value bytes when it is a non-NULL literal with all of them.
const std::uint8_t* literal_bytes(const OptimizerNode& n) {
  if (n.kind != ValueKind::literal || n.is_null != 0) return nullptr;
  note_plan_read(n);
  return n.value.size() < type_length(n.type) ? nullptr : n.value.data();
}

bool boolean_value(const OptimizerNode& n, std::uint8_t& value) {
  const std::uint8_t* bytes = literal_bytes(n);
  if (bytes == nullptr || type_storage(n.type) != SC_BOOLEAN || type_length(n.type) < 1) return false;
  value = bytes[0];
  return true;
}

bool integer_width(std::uint32_t w) { return w == 1 || w == 2 || w == 4; }
bool float_width(std::uint32_t w) { return w == 4 || w == 8; }

// Whether the literal holds the number wanted (0, 1 or -1).
bool holds(const OptimizerNode& n, int wanted) {
  const std::uint8_t* bytes = literal_bytes(n);
  if (bytes == nullptr) return false;
  const unsigned code = type_storage(n.type);
  const std::uint32_t width = type_length(n.type);
  switch (code) {
    case SC_UNSIGNED:
      if (wanted < 0) return false;  // minus one is a signed value only
      [[fallthrough]];
    case SC_SIGNED:
      return integer_width(width) && int_image_read(bytes, width, code == SC_SIGNED) == wanted;
    case SC_FLOAT:
      return float_width(width) && float_image_read(bytes, width) == wanted;
    case SC_MONEY:
    case SC_DECIMAL: {
      if (wanted == 0) return std::all_of(bytes, bytes + width, [](std::uint8_t b) { return b == 0; });
      OptimizerNode literal;
      literal.kind = ValueKind::literal;
      literal.type = n.type;
      literal.value.assign(width, 0);
      const std::int32_t source = wanted;
      std::uint8_t image[4];
      std::memcpy(image, &source, sizeof image);
      if (convert_by_matrix(n.type, &literal.is_null, literal.value.data(), kIntegerType, 0, image) < 0) {
        return false;
      }
      return expr_node_compare(n, literal) == 0;
    }
    default: return false;
  }
}

}  // namespace

bool is_const_true(const OptimizerNode& n) {
  std::uint8_t v;
  return boolean_value(n, v) && v == kTrueValue;
}

bool is_const_false(const OptimizerNode& n) {
  std::uint8_t v;
  return boolean_value(n, v) && v == kFalseValue;
}

bool is_const_not_true(const OptimizerNode& n) {
  std::uint8_t v;
  return boolean_value(n, v) && v != kTrueValue;
}

bool is_const_zero(const OptimizerNode& n) { return holds(n, 0); }
bool is_const_one(const OptimizerNode& n) { return holds(n, 1); }
bool is_const_minus_one(const OptimizerNode& n) { return holds(n, -1); }

bool literal_boolean_value(const OptimizerNode& n, bool& is_true) {
  std::uint8_t v;
  if (!boolean_value(n, v) || (v != kFalseValue && v != kTrueValue)) return false;
  is_true = v == kTrueValue;
  return true;
}

}  // namespace brenvox::sql
