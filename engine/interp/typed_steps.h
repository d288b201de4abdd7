// Typed steps: an expression plan's steps once the records its operands
// read and their types are known, as in a loop whose statements only change
// the bytes of records in place: no type checks, no NULL checks, no value
// records. They are translated to register steps (register_steps.h) to
// run; only a division or remainder by zero, or a scaled decimal that
// leaves its form, makes those give up, so that the general path gives its
// result or error.
#pragma once

#include <cstdint>

#include "engine/values/number_ops.h"
#include "engine/values/scaled_decimal.h"
#include "engine/values/value.h"

namespace brenvox {

constexpr unsigned kMaxTypedSteps = 32;
constexpr unsigned kMaxTypedDepth = 16;

// What a typed step does. The operator codes follow NumberOp; each comes in
// four forms by its operands' types (INTEGER or FLOAT, left then right),
// and each form twice: with its right operand on the stack, or read from
// the step's record (a load that the operator follows, merged into it).
enum class TypedCode : std::uint8_t {
  kLoadNumber,   // pushes a plain number's eight bytes
  kLoadBoolean,  // pushes a truth value
  kAnd,
  kOr,
  // The scaled form of DECIMAL and MONEY (scaled_decimal.h): a packed
  // decimal record's value, a literal's (read once), a plain INTEGER's,
  // and an operator on two.
  kLoadScaled,
  kLoadScaledLiteral,
  kLoadScaledInteger,
  kScaledOperator,
  kFirstOperator,
};

struct TypedStep {
  TypedCode code;
  const ValueRecord* record;  // the loads' and the merged operators' operand
  ScaledOperation scaled;     // kScaledOperator
};

constexpr TypedCode typed_operator(NumberOp op, TypeWord left, TypeWord right, bool right_from_record) {
  return static_cast<TypedCode>(static_cast<unsigned>(TypedCode::kFirstOperator) +
                                2 * (4 * static_cast<unsigned>(op) + 2 * (left == kPlainFloat) + (right == kPlainFloat)) +
                                right_from_record);
}

// An operator form by number, 4 * operator + 2 * (left FLOAT) + (right
// FLOAT), as typed_operator counts them.
constexpr unsigned typed_form(TypedCode code) {
  return (static_cast<unsigned>(code) - static_cast<unsigned>(TypedCode::kFirstOperator)) / 2;
}
constexpr bool typed_right_from_record(TypedCode code) {
  return code >= TypedCode::kFirstOperator &&
         (static_cast<unsigned>(code) - static_cast<unsigned>(TypedCode::kFirstOperator)) % 2 == 1;
}
// How many operator forms there are; the comparisons' come last, from
// kFirstComparisonForm.
constexpr unsigned kTypedForms = 4 * (static_cast<unsigned>(NumberOp::kNotEqual) + 1);
constexpr unsigned kFirstComparisonForm = 4 * static_cast<unsigned>(NumberOp::kGreater);
static_assert(typed_form(typed_operator(NumberOp::kLess, kPlainFloat, kPlainInteger, true)) ==
              4 * static_cast<unsigned>(NumberOp::kLess) + 2);

namespace typed_detail {

// One operator form with its types fixed at compile time; false when the
// general path must run (a division or remainder that would fail).
template <NumberOp kOp, TypeWord kLeft, TypeWord kRight>
[[gnu::always_inline]] inline bool apply(std::uint64_t* left, std::uint64_t right) {
  if constexpr (kOp == NumberOp::kDivide || kOp == NumberOp::kRemainder)
    if (!number_op_defined(kOp, kLeft, kRight, right)) return false;
  *left = number_image_of(kOp, kLeft, *left, kRight, right);
  return true;
}

}  // namespace typed_detail

}  // namespace brenvox
