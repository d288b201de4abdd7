// The operators on plain numbers: INTEGER and FLOAT operands of +, - and *
// and of the six comparisons. The general type rules come down to "an
// INTEGER beside a FLOAT becomes a FLOAT", so the result is computed from the
// operands' bytes in place, without balancing or converting them. The answer
// is that of the general path; both the value calculation and the
// interpreter's fused nodes compute through here.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/values/calculation.h"
#include "engine/values/value.h"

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

// A number operator, decoded: the arithmetic ones and the comparisons with
// their negated forms ("not greater" is <=).
enum class NumberOp : std::uint8_t {
  kAdd, kSubtract, kMultiply, kGreater, kLess, kEqual, kNotGreater, kNotLess, kNotEqual
};

// The operator of a word that number_arithmetic or number_comparison accepts.
// Comparison codes past 3 compare for equality, as the general comparison
// does once no operand is NULL.
inline NumberOp decode_number_op(OperatorWord op) {
  const unsigned code = op_code(op);
  if (op_group(op) == kArithmetic)
    return code == 1 ? NumberOp::kAdd : code == 2 ? NumberOp::kSubtract : NumberOp::kMultiply;
  const bool negated = op_negated(op);
  if (code == 1) return negated ? NumberOp::kNotGreater : NumberOp::kGreater;
  if (code == 2) return negated ? NumberOp::kNotLess : NumberOp::kLess;
  return negated ? NumberOp::kNotEqual : NumberOp::kEqual;
}

inline bool compares(NumberOp op) { return op >= NumberOp::kGreater; }

// The bytes of a non-NULL number result (a comparison's truth in the first).
[[gnu::always_inline]] inline std::uint64_t number_image(NumberOp op, const ValueRecord* left,
                                                         const ValueRecord* right) {
  if (left->type == kPlainInteger && right->type == kPlainInteger) {
    // 64-bit arithmetic cut to 32 bits: integers wrap around.
    const std::int32_t a = integer_of(left), b = integer_of(right);
    const std::uint64_t ua = static_cast<std::uint64_t>(std::int64_t{a});
    const std::uint64_t ub = static_cast<std::uint64_t>(std::int64_t{b});
    switch (op) {
      case NumberOp::kAdd: return static_cast<std::uint32_t>(ua + ub);
      case NumberOp::kSubtract: return static_cast<std::uint32_t>(ua - ub);
      case NumberOp::kMultiply: return static_cast<std::uint32_t>(ua * ub);
      case NumberOp::kGreater: return a > b;
      case NumberOp::kLess: return a < b;
      case NumberOp::kEqual: return a == b;
      case NumberOp::kNotGreater: return a <= b;
      case NumberOp::kNotLess: return a >= b;
      case NumberOp::kNotEqual: return a != b;
    }
  }
  const double a = number_of(left), b = number_of(right);
  double x;
  switch (op) {
    case NumberOp::kAdd: x = a + b; break;
    case NumberOp::kSubtract: x = a - b; break;
    case NumberOp::kMultiply: x = a * b; break;
    // The order of the general comparison: a NaN counts the left as greater.
    case NumberOp::kGreater: return !(a < b) && !(a == b);
    case NumberOp::kLess: return a < b;
    case NumberOp::kEqual: return a == b;
    case NumberOp::kNotGreater: return a < b || a == b;
    case NumberOp::kNotLess: return !(a < b);
    case NumberOp::kNotEqual: return !(a == b);
    default: x = 0; break;
  }
  std::uint64_t bits;
  std::memcpy(&bits, &x, 8);
  return bits;
}

// number_image of an operator word.
[[gnu::always_inline]] inline std::uint64_t number_result_image(OperatorWord op, const ValueRecord* left,
                                                                const ValueRecord* right) {
  return number_image(decode_number_op(op), left, right);
}

// Makes v (an inline record) the number result: type, NULL flag and bytes.
inline void set_number_result(ValueRecord* v, TypeWord type, std::uint8_t null, std::uint64_t image) {
  v->type = type;
  v->null = null;
  std::memset(v->store.bytes, 0, kValueInlineBytes);
  std::memcpy(v->store.bytes, &image, 8);
}

}  // namespace brenvox
