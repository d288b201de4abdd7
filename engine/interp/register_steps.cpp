// Translating an expression's typed steps into register steps (see
// register_steps.h): the typed steps' stack becomes a stack of slots at
// translation time, so that running them moves no value through a stack.
#include "engine/interp/register_steps.h"

namespace brenvox {

// Each typed step emits at most one register step, so out and temporaries need count entries for a
// well-formed expression; constants needs count as well, being indexed by typed step. The emitted
// steps hold pointers into temporaries, constants and the records, all of which must outlive them.
unsigned register_expression(const TypedStep* typed, unsigned count, std::uint64_t* temporaries,
                             std::uint64_t* constants, void* result_slot, RegisterStep* out, const void** result) {
  const void* slots[kMaxTypedDepth] = {};
  unsigned depth = 0, written = 0;
  // A new step that writes its own temporary.
  auto emit = [&](RegisterCode code, const void* left, const void* right) {
    // Step number and temporary number are the same, so no temporary is written twice and pointers
    // already on the slot stack stay valid.
    RegisterStep& s = out[written];
    s = RegisterStep{};
    s.code = code;
    s.out = &temporaries[written];
    s.left = left;
    s.right = right;
    ++written;
    return s.out;
  };
  for (const TypedStep* t = typed, *end = typed + count; t != end; ++t) {
    const void* record_data = t->record ? t->record->store.bytes : nullptr;
    switch (t->code) {
      // Emits nothing: the slot is the record's own storage, read when the consuming step runs, so
      // a later run sees the record's current value.
      case TypedCode::kLoadNumber: slots[depth++] = record_data; break;
      case TypedCode::kLoadBoolean: slots[depth++] = emit(RegisterCode::kCopyBoolean, record_data, nullptr); break;
      case TypedCode::kLoadScaled:
        slots[depth++] = emit(RegisterCode::kLoadScaled, record_data, nullptr);
        // emit has just advanced written, so written - 1 is the load; its width is the record's
        // stored length.
        out[written - 1].width = static_cast<std::uint8_t>(t->record->length());
        break;
      case TypedCode::kLoadScaledLiteral: {
        // The literal's record never changes, so its value is read once.
        std::uint64_t& slot = constants[t - typed];
        std::int64_t value = 0;
        scaled_read(t->record->length(), t->record->store.bytes, &value);
        slot = static_cast<std::uint64_t>(value);
        slots[depth++] = &slot;
        break;
      }
      case TypedCode::kLoadScaledInteger:
        slots[depth++] = emit(RegisterCode::kLoadScaledInteger, record_data, nullptr);
        break;
      case TypedCode::kScaledOperator: {
        // By NumberOp; decimals have no remainder.
        constexpr RegisterCode kByOp[] = {
            RegisterCode::kScaledAdd,      RegisterCode::kScaledSubtract,   RegisterCode::kScaledMultiply,
            RegisterCode::kScaledDivide,   RegisterCode::kExit,             RegisterCode::kScaledGreater,
            RegisterCode::kScaledLess,     RegisterCode::kScaledEqual,      RegisterCode::kScaledNotGreater,
            RegisterCode::kScaledNotLess,  RegisterCode::kScaledNotEqual};
        // Has just the five arithmetic operators, so a plain integer result must never come with a
        // comparison, whose number would lie past the end.
        constexpr RegisterCode kIntegerByOp[] = {
            RegisterCode::kScaledIntegerAdd, RegisterCode::kScaledIntegerSubtract,
            RegisterCode::kScaledIntegerMultiply, RegisterCode::kScaledIntegerDivide,
            RegisterCode::kScaledIntegerRemainder};
        const unsigned op = static_cast<unsigned>(t->scaled.op);
        --depth;
        slots[depth - 1] = emit(t->scaled.result == kPlainInteger ? kIntegerByOp[op] : kByOp[op], slots[depth - 1],
                                slots[depth]);
        RegisterStep& s = out[written - 1];
        // The width comes from the result type, while the shifts belong to the left and right
        // operands in that order.
        s.width = static_cast<std::uint8_t>(type_length(t->scaled.result));
        s.shift[0] = t->scaled.left_shift;
        s.shift[1] = t->scaled.right_shift;
        break;
      }
      case TypedCode::kAnd:
      case TypedCode::kOr: {
        // Both operands have had their steps emitted by now, so the right side is evaluated
        // whatever the left side gives.
        --depth;
        const RegisterCode code = t->code == TypedCode::kAnd ? RegisterCode::kAnd : RegisterCode::kOr;
        slots[depth - 1] = emit(code, slots[depth - 1], slots[depth]);
        break;
      }
      default: {
        const RegisterCode code = register_operator(typed_form(t->code));
        if (typed_right_from_record(t->code)) {
          // The right operand was never pushed, so the depth stays and the result replaces the
          // left operand.
          slots[depth - 1] = emit(code, slots[depth - 1], record_data);
        } else {
          // For a + b * c with three loaded numbers, the multiply joins slots 1 and 2 into
          // temporary 0 at slot 1, then the add joins slots 0 and 1 into temporary 1. Five typed
          // steps become two.
          --depth;
          slots[depth - 1] = emit(code, slots[depth - 1], slots[depth]);
        }
        break;
      }
    }
  }
  *result = slots[0];
  // With no result_slot the caller reads the value wherever slots[0] points, which may be a record
  // or a constant.
  if (result_slot) {
    if (written && out[written - 1].out == slots[0]) {
      // Nothing reads the last step's temporary yet, so its output can be redirected and a copy
      // saved.
      out[written - 1].out = result_slot;
    } else {
      // Reached when the expression is a lone number or scaled literal, which emitted no step
      // whose output could be redirected.
      RegisterStep& copy = out[written++];
      copy = RegisterStep{};
      copy.code = RegisterCode::kCopy;
      copy.out = result_slot;
      copy.left = slots[0];
    }
    *result = result_slot;
  }
  return written;
}

}  // namespace brenvox
