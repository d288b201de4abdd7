/*
 * Turns an operator and two operand types into the ScaledOperation that scaled_apply runs on
 * values. A pair of INTEGERs is settled at once. Otherwise both types are balanced to DECIMAL or
 * MONEY, decimal_result_type gives the result type and may change both scales, and the powers of
 * ten follow from those scales.
 */
#include "engine/values/scaled_decimal.h"

#include "engine/values/litcalc.h"

namespace brenvox {

const std::int64_t kScaledPowers[kScaledDigits + 1] = {
    1, 10, 100, 1'000, 10'000, 100'000, 1'000'000, 10'000'000, 100'000'000, 1'000'000'000,
    10'000'000'000, 100'000'000'000, 1'000'000'000'000, 10'000'000'000'000, 100'000'000'000'000,
    1'000'000'000'000'000, 10'000'000'000'000'000, 100'000'000'000'000'000, 1'000'000'000'000'000'000};

bool scaled_operation(NumberOp op, TypeWord left, TypeWord right, ScaledOperation* out) {
  if (left == kPlainInteger && right == kPlainInteger) {
    if (compares(op)) return false;
    *out = ScaledOperation{op, 0, 0, kPlainInteger};
    return true;
  }
  if (op == NumberOp::kRemainder) return false;
  const bool left_decimal = scaled_decimal_type(left), right_decimal = scaled_decimal_type(right);
  if (!(left_decimal && (right_decimal || scaled_integer_type(right))) &&
      !(right_decimal && scaled_integer_type(left)))
    return false;
  // The balanced types: MONEY beside a MONEY, else DECIMAL; an integer
  // converted takes the digits of its widest value at scale 0.
  const unsigned code = type_storage(left) == SC_MONEY || type_storage(right) == SC_MONEY ? SC_MONEY : SC_DECIMAL;
  auto balanced = [code](TypeWord t) {
    if (scaled_decimal_type(t)) return type_with_storage(t, code);
    const std::uint32_t n = type_length(t);
    return type_word_of(code, n == 1 ? 4 : n == 2 ? 6 : 11, 0);
  };
  TypeWord l = balanced(left), r = balanced(right), result = 0;
  const unsigned left_scale = type_scale(l), right_scale = type_scale(r);
  constexpr OperatorWord kWords[] = {make_operator(2, kArithmetic, 1), make_operator(2, kArithmetic, 2),
                                     make_operator(2, kArithmetic, 3), make_operator(2, kArithmetic, 4)};
  // The first four NumberOp values, 0 to 3, index kWords in its order, and % was refused above;
  // the comparisons all share one word.
  const OperatorWord word = compares(op) ? make_operator(2, kComparison, 1) : kWords[static_cast<unsigned>(op)];
  if (!decimal_result_type(word, &result, &l, &r)) return false;
  out->op = op;
  out->result = result;
  if (op == NumberOp::kDivide) {
    // The quotient at the result's scale: the dividend times 10^(its
    // divisor's scale - its own + the result's), divided.
    const unsigned up = type_scale(r) + type_scale(result) - type_scale(l);
    // With scales 2 and 1 and a result scale of 6, up is 1 + 6 - 2 = 5. A negative sum wraps to a
    // huge unsigned number, so this test refuses it too and keeps the index inside kScaledPowers.
    if (up > kScaledDigits) return false;
    out->left_shift = static_cast<std::uint8_t>(up);
    out->right_shift = 0;
    return true;
  }
  // Operands of scales 2 and 4 both brought to 4 get shifts 2 and 0; scaled_compute ignores the
  // shifts for a product.
  out->left_shift = static_cast<std::uint8_t>(type_scale(l) - left_scale);
  out->right_shift = static_cast<std::uint8_t>(type_scale(r) - right_scale);
  return true;
}

}  // namespace brenvox
