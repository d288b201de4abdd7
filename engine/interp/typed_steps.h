// Typed steps: an expression plan's steps once the records its operands
// read and their types are known, as in a loop whose statements only change
// the bytes of records in place. Each step is one case of one switch over
// eight-byte slots: no type checks, no NULL checks, no value records; only
// a division or remainder by zero makes the steps give up, so that the
// general path raises its error.
#pragma once

#include <cstdint>

#include "engine/values/number_ops.h"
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
  kFirstOperator,
};

struct TypedStep {
  TypedCode code;
  const ValueRecord* record;  // the loads' and the merged operators' operand
};

constexpr TypedCode typed_operator(NumberOp op, TypeWord left, TypeWord right, bool right_from_record) {
  return static_cast<TypedCode>(static_cast<unsigned>(TypedCode::kFirstOperator) +
                                2 * (4 * static_cast<unsigned>(op) + 2 * (left == kPlainFloat) + (right == kPlainFloat)) +
                                right_from_record);
}

// An operator form by number, 4 * operator + 2 * (left FLOAT) + (right
// FLOAT), as typed_operator counts them; kTypedForms of them.
constexpr unsigned kTypedForms = 4 * (static_cast<unsigned>(NumberOp::kNotEqual) + 1);
constexpr unsigned typed_form(TypedCode code) {
  return (static_cast<unsigned>(code) - static_cast<unsigned>(TypedCode::kFirstOperator)) / 2;
}
constexpr bool typed_right_from_record(TypedCode code) {
  return code >= TypedCode::kFirstOperator &&
         (static_cast<unsigned>(code) - static_cast<unsigned>(TypedCode::kFirstOperator)) % 2 == 1;
}
constexpr NumberOp typed_form_op(unsigned form) { return static_cast<NumberOp>(form / 4); }
constexpr TypeWord typed_form_left(unsigned form) { return form / 2 % 2 ? kPlainFloat : kPlainInteger; }
constexpr TypeWord typed_form_right(unsigned form) { return form % 2 ? kPlainFloat : kPlainInteger; }
static_assert(typed_form(typed_operator(NumberOp::kLess, kPlainFloat, kPlainInteger, true)) ==
              4 * static_cast<unsigned>(NumberOp::kLess) + 2);

// The eight bytes of a plain number's inline data.
[[gnu::always_inline]] inline std::uint64_t typed_load(const ValueRecord* v) {
  std::uint64_t bits;
  __builtin_memcpy(&bits, v->store.bytes, 8);
  return bits;
}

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

#define BRENVOX_TYPED_FORMS(FORM, op)      \
  FORM(op, kPlainInteger, kPlainInteger)   \
  FORM(op, kPlainInteger, kPlainFloat)     \
  FORM(op, kPlainFloat, kPlainInteger)     \
  FORM(op, kPlainFloat, kPlainFloat)
#define BRENVOX_TYPED_OPERATORS(FORM)                                                           \
  BRENVOX_TYPED_FORMS(FORM, kAdd) BRENVOX_TYPED_FORMS(FORM, kSubtract)                          \
  BRENVOX_TYPED_FORMS(FORM, kMultiply) BRENVOX_TYPED_FORMS(FORM, kDivide)                       \
  BRENVOX_TYPED_FORMS(FORM, kRemainder) BRENVOX_TYPED_FORMS(FORM, kGreater)                     \
  BRENVOX_TYPED_FORMS(FORM, kLess) BRENVOX_TYPED_FORMS(FORM, kEqual)                            \
  BRENVOX_TYPED_FORMS(FORM, kNotGreater) BRENVOX_TYPED_FORMS(FORM, kNotLess)                    \
  BRENVOX_TYPED_FORMS(FORM, kNotEqual)
#define BRENVOX_STACK_FORM(op, left, right)                                                     \
  case static_cast<unsigned>(typed_operator(NumberOp::op, left, right, false)):                 \
    --top;                                                                                      \
    if (!typed_detail::apply<NumberOp::op, left, right>(top - 1, *top)) return false;           \
    break;
#define BRENVOX_RECORD_FORM(op, left, right)                                                    \
  case static_cast<unsigned>(typed_operator(NumberOp::op, left, right, true)):                  \
    return typed_detail::apply<NumberOp::op, left, right>(value, typed_load(right_record));

// Applies an operator whose right operand is a record to *value; false when
// the general path must run.
[[gnu::always_inline]] inline bool apply_record_operator(TypedCode code, std::uint64_t* value,
                                                         const ValueRecord* right_record) {
  switch (static_cast<unsigned>(code)) {
    BRENVOX_TYPED_OPERATORS(BRENVOX_RECORD_FORM)
    default: return false;
  }
}

// Runs count steps; the one result in *result, false when the general path
// must run.
[[gnu::always_inline]] inline bool run_typed_steps(const TypedStep* steps, unsigned count, std::uint64_t* result) {
  // The commonest shape, "left right operator", without the loop.
  if (count == 2 && steps[0].code == TypedCode::kLoadNumber) {
    *result = typed_load(steps[0].record);
    return apply_record_operator(steps[1].code, result, steps[1].record);
  }
  std::uint64_t stack[kMaxTypedDepth];
  std::uint64_t* top = stack;  // one past the last slot in use
  for (const TypedStep* s = steps, *end = steps + count; s != end; ++s) {
    // The operator forms are values past the named codes.
    switch (static_cast<unsigned>(s->code)) {
      case static_cast<unsigned>(TypedCode::kLoadNumber): *top++ = typed_load(s->record); break;
      case static_cast<unsigned>(TypedCode::kLoadBoolean): *top++ = s->record->store.bytes[0]; break;
      case static_cast<unsigned>(TypedCode::kAnd):
        --top;
        top[-1] = kTruthAnd[top[-1] & 3][*top & 3];
        break;
      case static_cast<unsigned>(TypedCode::kOr):
        --top;
        top[-1] = kTruthOr[top[-1] & 3][*top & 3];
        break;
      BRENVOX_TYPED_OPERATORS(BRENVOX_STACK_FORM)
      default:
        if (!apply_record_operator(s->code, top - 1, s->record)) return false;
        break;
    }
  }
  if (top != stack + 1) return false;
  *result = stack[0];
  return true;
}

#undef BRENVOX_RECORD_FORM
#undef BRENVOX_STACK_FORM
#undef BRENVOX_TYPED_OPERATORS
#undef BRENVOX_TYPED_FORMS

}  // namespace brenvox
