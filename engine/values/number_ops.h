// The operators on plain numbers: INTEGER and FLOAT operands of +, -, *, /
// and % and of the six comparisons. The general type rules come down to "an
// INTEGER beside a FLOAT becomes a FLOAT", so the result is computed from the
// operands' bytes in place, without balancing or converting them. The answer
// is that of the general path; both the value calculation and the
// interpreter's expression plans compute through here.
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
// / and %, which fail on some operands (see number_op_defined).
inline bool number_division(OperatorWord op) {
  return op_group(op) == kArithmetic && (op_code(op) == 4 || op_code(op) == 5) && op_count(op) == 2;
}

// The first eight bytes of a plain number's data: an INTEGER in the low
// four, a FLOAT in all eight.
inline std::uint64_t number_bits(const ValueRecord* v) {
  std::uint64_t x;
  std::memcpy(&x, v->data(), 8);
  return x;
}
inline std::int32_t integer_of_bits(std::uint64_t bits) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}
inline double number_of_bits(TypeWord type, std::uint64_t bits) {
  if (type != kPlainFloat) return integer_of_bits(bits);
  double x;
  std::memcpy(&x, &bits, 8);
  return x;
}

// The number of an INTEGER or FLOAT operand, read in place.
inline std::int32_t integer_of(const ValueRecord* v) {
  std::int32_t x;
  std::memcpy(&x, v->data(), 4);
  return x;
}
inline double number_of(const ValueRecord* v) { return number_of_bits(v->type, number_bits(v)); }

// Result type of a number operator (see number_arithmetic and
// number_comparison) on two plain number types.
inline TypeWord number_result_type(bool comparison, TypeWord lt, TypeWord rt) {
  return comparison ? kPlainBoolean : lt == kPlainFloat || rt == kPlainFloat ? kPlainFloat : kPlainInteger;
}

// A number operator, decoded: the arithmetic ones and the comparisons with
// their negated forms ("not greater" is <=).
enum class NumberOp : std::uint8_t {
  kAdd, kSubtract, kMultiply, kDivide, kRemainder,
  kGreater, kLess, kEqual, kNotGreater, kNotLess, kNotEqual
};

// The operator of a word that number_arithmetic, number_division or
// number_comparison accepts. Comparison codes past 3 compare for equality,
// as the general comparison does once no operand is NULL.
inline NumberOp decode_number_op(OperatorWord op) {
  const unsigned code = op_code(op);
  if (op_group(op) == kArithmetic) {
    constexpr NumberOp kByCode[] = {NumberOp::kAdd, NumberOp::kAdd, NumberOp::kSubtract, NumberOp::kMultiply,
                                    NumberOp::kDivide, NumberOp::kRemainder};
    return kByCode[code <= 5 ? code : 1];
  }
  const bool negated = op_negated(op);
  if (code == 1) return negated ? NumberOp::kNotGreater : NumberOp::kGreater;
  if (code == 2) return negated ? NumberOp::kNotLess : NumberOp::kLess;
  return negated ? NumberOp::kNotEqual : NumberOp::kEqual;
}

inline bool compares(NumberOp op) { return op >= NumberOp::kGreater; }

// Whether the general path computes op on these operands without an
// error: a division by zero and a remainder of a FLOAT fail there.
[[gnu::always_inline]] inline bool number_op_defined(NumberOp op, TypeWord lt, TypeWord rt, std::uint64_t right) {
  if (op == NumberOp::kRemainder) return lt == kPlainInteger && rt == kPlainInteger && integer_of_bits(right) != 0;
  if (op == NumberOp::kDivide) return number_of_bits(rt, right) != 0.0;
  return true;
}

// The bytes of a non-NULL number result (a comparison's truth in the first)
// from the operands' types and bytes (see number_bits); a division's
// operands must be defined (number_op_defined).
[[gnu::always_inline]] inline std::uint64_t number_image_of(NumberOp op, TypeWord lt, std::uint64_t left,
                                                            TypeWord rt, std::uint64_t right) {
  if (lt == kPlainInteger && rt == kPlainInteger) {
    // 64-bit arithmetic cut to 32 bits: integers wrap around.
    const std::int32_t a = integer_of_bits(left), b = integer_of_bits(right);
    const std::int64_t wa = a, wb = b;
    const std::uint64_t ua = static_cast<std::uint64_t>(wa);
    const std::uint64_t ub = static_cast<std::uint64_t>(wb);
    switch (op) {
      case NumberOp::kAdd: return static_cast<std::uint32_t>(ua + ub);
      case NumberOp::kSubtract: return static_cast<std::uint32_t>(ua - ub);
      case NumberOp::kMultiply: return static_cast<std::uint32_t>(ua * ub);
      case NumberOp::kDivide: return static_cast<std::uint32_t>(static_cast<std::uint64_t>(wa / wb));
      case NumberOp::kRemainder: return static_cast<std::uint32_t>(static_cast<std::uint64_t>(wa % wb));
      case NumberOp::kGreater: return a > b;
      case NumberOp::kLess: return a < b;
      case NumberOp::kEqual: return a == b;
      case NumberOp::kNotGreater: return a <= b;
      case NumberOp::kNotLess: return a >= b;
      case NumberOp::kNotEqual: return a != b;
    }
  }
  const double a = number_of_bits(lt, left), b = number_of_bits(rt, right);
  double x;
  switch (op) {
    case NumberOp::kAdd: x = a + b; break;
    case NumberOp::kSubtract: x = a - b; break;
    case NumberOp::kMultiply: x = a * b; break;
    case NumberOp::kDivide: x = a / b; break;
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

// number_image_of two records.
[[gnu::always_inline]] inline std::uint64_t number_image(NumberOp op, const ValueRecord* left,
                                                         const ValueRecord* right) {
  return number_image_of(op, left->type, number_bits(left), right->type, number_bits(right));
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
  // Word stores: a zeroing memset before the image may become a string
  // instruction that costs more than the operator.
  static_assert(kValueInlineBytes == 24);
  const std::uint64_t zero = 0;
  std::memcpy(v->store.bytes, &image, 8);
  std::memcpy(v->store.bytes + 8, &zero, 8);
  std::memcpy(v->store.bytes + 16, &zero, 8);
}

}  // namespace brenvox
