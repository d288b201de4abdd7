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
  kCompile,     // the statement's first round: look up, run, make its steps
  kExit,        // the loop is over
  kNext,        // go on to the statement at to
  kBranch,      // go on to to when left holds true, else to otherwise
  kCopy,        // out = left
  kCopyBoolean, // out = the truth in left's first byte
  kStepInteger, // the INTEGER record data at out changes by delta
  kStepFloat,   // the FLOAT record data at out changes by delta
  kAppend,      // the VARCHAR record target has appended appended to it
  kAnd,
  kOr,
  kFirstOperator,  // then one code per typed operator form (typed_form)
};

constexpr RegisterCode register_operator(unsigned form) {
  return static_cast<RegisterCode>(static_cast<unsigned>(RegisterCode::kFirstOperator) + form);
}

struct ValueRecord;

struct RegisterStep {
  RegisterCode code;
  std::int32_t delta;  // kStepInteger, kStepFloat
  union {
    void* out;                   // operators, copies, steps
    RegisterStep* to;            // kNext; kBranch on true
    ValueRecord* target;         // kAppend
  };
  const void* left;
  union {
    const void* right;           // operators
    RegisterStep* otherwise;     // kBranch on false
    const ValueRecord* appended; // kAppend
  };
};

// The most register steps one statement takes: its typed steps, a truth
// copy before them and the step that ends the statement.
constexpr unsigned kMaxRegisterSteps = kMaxTypedSteps + 2;

// Writes the register steps of an expression's typed steps to out, with
// temporaries[k] as the k-th step's result; answers how many were written.
// *result is the slot that holds the expression's value afterwards; when
// result_slot is given and the last step computes the value, that step
// writes it there instead (an assignment's record).
unsigned register_expression(const TypedStep* typed, unsigned count, std::uint64_t* temporaries, void* result_slot,
                             RegisterStep* out, const void** result);

// The eight bytes of a slot.
[[gnu::always_inline]] inline std::uint64_t slot_load(const void* slot) {
  std::uint64_t bits;
  __builtin_memcpy(&bits, slot, 8);
  return bits;
}
[[gnu::always_inline]] inline void slot_store(void* slot, std::uint64_t bits) { __builtin_memcpy(slot, &bits, 8); }

// The case of each operator form for the run loop's switch over a step s:
// computes into s->out and moves to the next step, or runs on_fail when
// the general path must run (a division or remainder that would fail).
#define BRENVOX_REGISTER_FORM(op, lt, rt, on_fail)                                                    \
  case static_cast<unsigned>(register_operator(                                                      \
      typed_form(typed_operator(NumberOp::op, lt, rt, false)))): {                                    \
    std::uint64_t bits = slot_load(s->left);                                                          \
    if (!typed_detail::apply<NumberOp::op, lt, rt>(&bits, slot_load(s->right))) on_fail;              \
    slot_store(s->out, bits);                                                                         \
    ++s;                                                                                              \
    continue;                                                                                         \
  }
#define BRENVOX_REGISTER_FORMS(op, on_fail)                                                           \
  BRENVOX_REGISTER_FORM(op, kPlainInteger, kPlainInteger, on_fail)                                    \
  BRENVOX_REGISTER_FORM(op, kPlainInteger, kPlainFloat, on_fail)                                      \
  BRENVOX_REGISTER_FORM(op, kPlainFloat, kPlainInteger, on_fail)                                      \
  BRENVOX_REGISTER_FORM(op, kPlainFloat, kPlainFloat, on_fail)
#define BRENVOX_REGISTER_OPERATOR_CASES(on_fail)                                                      \
  BRENVOX_REGISTER_FORMS(kAdd, on_fail) BRENVOX_REGISTER_FORMS(kSubtract, on_fail)                    \
  BRENVOX_REGISTER_FORMS(kMultiply, on_fail) BRENVOX_REGISTER_FORMS(kDivide, on_fail)                 \
  BRENVOX_REGISTER_FORMS(kRemainder, on_fail) BRENVOX_REGISTER_FORMS(kGreater, on_fail)               \
  BRENVOX_REGISTER_FORMS(kLess, on_fail) BRENVOX_REGISTER_FORMS(kEqual, on_fail)                      \
  BRENVOX_REGISTER_FORMS(kNotGreater, on_fail) BRENVOX_REGISTER_FORMS(kNotLess, on_fail)              \
  BRENVOX_REGISTER_FORMS(kNotEqual, on_fail)

}  // namespace brenvox
