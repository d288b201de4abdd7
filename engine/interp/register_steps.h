// Register steps: the form a loop of in-place statements runs in once each
// statement has looked up its records. Every step is three-address: it
// reads the eight bytes of one or two slots (a record's inline data or a
// temporary) and writes a third, with its operands' types fixed in its
// code, so one switch runs a whole loop, head, branches and body, without
// a call, a type check or a value record per node. A statement ends in a
// step that goes on to the next statement's steps (or, for a branch, to one
// of two), which is where the loop counts statements for the coarse tick.
#pragma once

#include <cstdint>

#include "engine/interp/typed_steps.h"

namespace brenvox {

enum class RegisterCode : std::uint8_t {
  kCompile,      // the statement's first round: look up, run, make its steps
  kExit,         // the loop is over
  kNext,         // go on to next
  kBranch,       // go on to on_true when left holds true, else to next
  kCopy,         // out = left
  kCopyBoolean,  // out = the truth in left's first byte
  kStepInteger,  // the INTEGER data at out changes by delta; go on to next
  kStepFloat,    // the FLOAT data at out changes by delta; go on to next
  kAppend,       // the VARCHAR record target has appended appended to it;
                 // go on to next
  kAnd,
  kOr,
  // The scaled form of DECIMAL and MONEY (scaled_decimal.h), each on the
  // 64-bit values in its slots: out = the value of the packed decimal of
  // width bytes at left; out = the INTEGER at left; out = left op right
  // with the operands' shifts and a result of width bytes (a comparison:
  // its truth); out = left op right on two plain INTEGERs; the packed decimal of width bytes at out =
  // left shifted up or down, then go on to next.
  kLoadScaled,
  kLoadScaledInteger,
  kScaledAdd,
  kScaledSubtract,
  kScaledMultiply,
  kScaledDivide,
  kScaledGreater,
  kScaledLess,
  kScaledEqual,
  kScaledNotGreater,
  kScaledNotLess,
  kScaledNotEqual,
  kScaledIntegerAdd,
  kScaledIntegerSubtract,
  kScaledIntegerMultiply,
  kScaledIntegerDivide,
  kScaledIntegerRemainder,
  kStoreScaled,
  // One code per typed operator form (typed_form): out = left op right.
  kFirstOperator,
  // The same, ending its statement: then go on to next.
  kFirstOperatorThenNext = kFirstOperator + kTypedForms,
  // A comparison's form ending a branch: on to on_true when left op right
  // holds, else to next.
  kFirstCompareBranch = kFirstOperatorThenNext + kTypedForms,
};

constexpr RegisterCode register_operator(unsigned form, RegisterCode first = RegisterCode::kFirstOperator) {
  return static_cast<RegisterCode>(static_cast<unsigned>(first) + form);
}
constexpr bool register_is_operator(RegisterCode code) {
  return code >= RegisterCode::kFirstOperator && code < RegisterCode::kFirstOperatorThenNext;
}
constexpr unsigned register_form(RegisterCode code) {
  return static_cast<unsigned>(code) - static_cast<unsigned>(RegisterCode::kFirstOperator);
}
// A comparison's form of a compare-and-branch step.
constexpr RegisterCode register_compare_branch(unsigned form) {
  return static_cast<RegisterCode>(static_cast<unsigned>(RegisterCode::kFirstCompareBranch) + form -
                                   kFirstComparisonForm);
}

struct ValueRecord;

// The value of a packed decimal record of at most 16 bytes as a loop's
// scaled steps last read or stored it. Every scaled step on the record
// shares it: a load whose record still holds bytes (its first 16) takes
// value without reading them; a store only sets value and pending, and the
// record's bytes are written when the loop leaves its register steps
// (flush_scaled_memos), since nothing but scaled steps reads the record
// while they run.
struct ScaledMemo {
  std::uint64_t bytes[2];
  std::int64_t value;
  std::uint8_t* record;  // the record's data
  std::uint8_t width;
  bool pending;          // value is not in the record yet
};
constexpr std::size_t kScaledMemoBytes = 16;

struct RegisterStep {
  RegisterCode code;
  std::uint8_t width;     // the scaled steps' packed decimal bytes
  std::uint8_t shift[2];  // operators: the left and right operands'; kStoreScaled: up and down
  std::int32_t delta;  // kStepInteger, kStepFloat
  union {
    void* out;                    // operators, copies, steps
    RegisterStep* on_true;        // branches
    ValueRecord* target;          // kAppend
  };
  const void* left;
  union {
    const void* right;            // operators
    const ValueRecord* appended;  // kAppend
    ScaledMemo* memo;             // kLoadScaled, kStoreScaled: the record's, or null
  };
  // The statement that this step goes on to when it ends its own (a
  // branch: when false).
  RegisterStep* next;
};

// The most register steps one statement takes: its typed steps, a truth
// copy before them and the step that ends the statement.
constexpr unsigned kMaxRegisterSteps = kMaxTypedSteps + 2;

// Writes the register steps of an expression's typed steps to out, with
// temporaries[k] as the k-th step's result and constants[k] as the value
// of the k-th typed step when it is a literal in the scaled form (kept as
// long as the steps); answers how many were written.
// *result is the slot that holds the expression's value afterwards; when
// result_slot is given and the last step computes the value, that step
// writes it there instead (an assignment's record).
unsigned register_expression(const TypedStep* typed, unsigned count, std::uint64_t* temporaries,
                             std::uint64_t* constants, void* result_slot, RegisterStep* out, const void** result);

// The eight bytes of a slot.
[[gnu::always_inline]] inline std::uint64_t slot_load(const void* slot) {
  std::uint64_t bits;
  __builtin_memcpy(&bits, slot, 8);
  return bits;
}
[[gnu::always_inline]] inline void slot_store(void* slot, std::uint64_t bits) { __builtin_memcpy(slot, &bits, 8); }

// The cases of the operator forms for the run loop's switch over a step s.
// The includer defines BRENVOX_NEXT_STATEMENT(step), which goes on to the
// statement at step, and BRENVOX_GENERAL_PATH, which leaves the statement
// to the general path (a division or remainder that would fail).
#define BRENVOX_REGISTER_COMPUTE(op, lt, rt)                                                          \
  std::uint64_t bits = slot_load(s->left);                                                            \
  if (!typed_detail::apply<NumberOp::op, lt, rt>(&bits, slot_load(s->right))) BRENVOX_GENERAL_PATH;
#define BRENVOX_REGISTER_FORM(op, lt, rt)                                                             \
  case static_cast<unsigned>(register_operator(typed_form(typed_operator(NumberOp::op, lt, rt, false)))): { \
    BRENVOX_REGISTER_COMPUTE(op, lt, rt)                                                              \
    slot_store(s->out, bits);                                                                         \
    ++s;                                                                                              \
    continue;                                                                                         \
  }                                                                                                   \
  case static_cast<unsigned>(register_operator(typed_form(typed_operator(NumberOp::op, lt, rt, false)), \
                                               RegisterCode::kFirstOperatorThenNext)): {              \
    BRENVOX_REGISTER_COMPUTE(op, lt, rt)                                                              \
    slot_store(s->out, bits);                                                                         \
    BRENVOX_NEXT_STATEMENT(s->next);                                                                  \
  }
#define BRENVOX_COMPARE_BRANCH_FORM(op, lt, rt)                                                       \
  case static_cast<unsigned>(register_compare_branch(typed_form(typed_operator(NumberOp::op, lt, rt, false)))): { \
    BRENVOX_REGISTER_COMPUTE(op, lt, rt)                                                              \
    BRENVOX_NEXT_STATEMENT(bits == kTrue ? s->on_true : s->next);                                     \
  }
#define BRENVOX_REGISTER_TYPES(FORM, op)                                                              \
  FORM(op, kPlainInteger, kPlainInteger)                                                              \
  FORM(op, kPlainInteger, kPlainFloat)                                                                \
  FORM(op, kPlainFloat, kPlainInteger)                                                                \
  FORM(op, kPlainFloat, kPlainFloat)
#define BRENVOX_REGISTER_COMPARISONS(FORM)                                                            \
  BRENVOX_REGISTER_TYPES(FORM, kGreater) BRENVOX_REGISTER_TYPES(FORM, kLess)                          \
  BRENVOX_REGISTER_TYPES(FORM, kEqual) BRENVOX_REGISTER_TYPES(FORM, kNotGreater)                      \
  BRENVOX_REGISTER_TYPES(FORM, kNotLess) BRENVOX_REGISTER_TYPES(FORM, kNotEqual)
#define BRENVOX_REGISTER_OPERATOR_CASES                                                               \
  BRENVOX_REGISTER_TYPES(BRENVOX_REGISTER_FORM, kAdd) BRENVOX_REGISTER_TYPES(BRENVOX_REGISTER_FORM, kSubtract) \
  BRENVOX_REGISTER_TYPES(BRENVOX_REGISTER_FORM, kMultiply)                                            \
  BRENVOX_REGISTER_TYPES(BRENVOX_REGISTER_FORM, kDivide)                                              \
  BRENVOX_REGISTER_TYPES(BRENVOX_REGISTER_FORM, kRemainder)                                           \
  BRENVOX_REGISTER_COMPARISONS(BRENVOX_REGISTER_FORM)                                                 \
  BRENVOX_REGISTER_COMPARISONS(BRENVOX_COMPARE_BRANCH_FORM)

}  // namespace brenvox
