// The operators on plain numbers: INTEGER and FLOAT operands of +, - and *
// and of the six comparisons. The general type rules come down to "an
// INTEGER beside a FLOAT becomes a FLOAT", so the result is computed from the
// operands' bytes in place, without balancing or converting them. The answer
// is that of the general path; both the value calculation and the
// interpreter's fused nodes compute through here.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/runtime/values/calculation.h"
#include "engine/runtime/values/value.h"

namespace brenvox {

constexpr TypeWord kPlainInteger = type_word_of(SC_SIGNED, 4);
constexpr TypeWord kPlainFloat = type_word_of(SC_FLOAT, 8);
constexpr TypeWord kPlainBoolean = type_word_of(SC_BOOLEAN, 1);

inline bool plain_number_type(TypeWord t) { return t == kPlainInteger || t == kPlainFloat; }
inline bool number_operands(TypeWord lt, TypeWord rt) { return plain_number_type(lt) && plain_number_type(rt); }
inline bool number_arithmetic(OperatorWord op) {
  return op_group(op) == kArithmetic && op_code(op) >= 1 && op_code(op) <= 3 && op_count(op) == 2;
}
inline bool number_comparison(OperatorWord op) {
  return op_group(op) == kComparison && op_code(op) >= 1 && op_code(op) <= 6 && op_count(op) == 2;
}

// The number of an INTEGER or FLOAT operand, read in place.
inline std::int32_t integer_of(const ValueRecord* v) {
  std::int32_t x;
  std::memcpy(&x, v->data(), 4);
  return x;
}
inline double number_of(const ValueRecord* v) {
  if (v->type != kPlainFloat) return integer_of(v);
  double x;
  std::memcpy(&x, v->data(), 8);
  return x;
}

// Result type of a number operator (see number_arithmetic and
// number_comparison) on two plain number types.
inline TypeWord number_result_type(bool comparison, TypeWord lt, TypeWord rt) {
  return comparison ? kPlainBoolean : lt == kPlainFloat || rt == kPlainFloat ? kPlainFloat : kPlainInteger;
}

// The bytes of a non-NULL number result (a comparison's truth in the first).
[[gnu::always_inline]] inline std::uint64_t number_result_image(OperatorWord op, bool comparison,
                                                                const ValueRecord* left,
                                                                const ValueRecord* right) {
  const unsigned code = op_code(op);
  const bool floats = left->type == kPlainFloat || right->type == kPlainFloat;
  if (comparison) {
    // The order of the general comparison: a NaN counts the left as greater.
    int order;
    if (floats) {
      const double a = number_of(left), b = number_of(right);
      order = a < b ? -1 : 1 - (a == b);
    } else {
      const std::int32_t a = integer_of(left), b = integer_of(right);
      order = (a > b) - (a < b);
    }
    const std::uint8_t truth = code == 1 ? order > 0 : code == 2 ? order < 0 : order == 0;
    return op_negated(op) ? kTruthNot[truth] : truth;
  }
  if (floats) {
    const double a = number_of(left), b = number_of(right);
    const double x = code == 1 ? a + b : code == 2 ? a - b : a * b;
    std::uint64_t bits;
    std::memcpy(&bits, &x, 8);
    return bits;
  }
  // 64-bit arithmetic cut to 32 bits: integers wrap around.
  const std::uint64_t a = static_cast<std::uint64_t>(std::int64_t{integer_of(left)});
  const std::uint64_t b = static_cast<std::uint64_t>(std::int64_t{integer_of(right)});
  return static_cast<std::uint32_t>(code == 1 ? a + b : code == 2 ? a - b : a * b);
}

// Makes v (an inline record) the number result: type, NULL flag and bytes.
inline void set_number_result(ValueRecord* v, TypeWord type, std::uint8_t null, std::uint64_t image) {
  v->type = type;
  v->null = null;
  std::memset(v->store.bytes, 0, kValueInlineBytes);
  std::memcpy(v->store.bytes, &image, 8);
}

}  // namespace brenvox
