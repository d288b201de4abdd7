// Finding a loop statement's records at its first round and writing its
// region of register steps (see loop_regions.h).
#include "engine/interp/loop_regions.h"

#include "engine/interp/in_place_statements.h"
#include "engine/interp/plan_evaluation.h"
#include "engine/interp/scaled_assignments.h"
#include "engine/values/calc_state.h"
#include "engine/values/number_ops.h"

namespace brenvox::plan {

namespace {

// The typed steps of p over the records that its first round read, a
// number load merged into the operator after it; their count, or 0 when a
// step has no typed form.
unsigned compile_typed(ExpressionPlan* p, ValueRecord* const* records, TypedStep* out) {
  TypeWord types[kMaxDepth];
  int depth = 0;
  unsigned count = 0;
  const PlanStep* steps = p->steps();
  for (unsigned k = 0; k < p->step_count; ++k) {
    const PlanStep& step = steps[k];
    switch (step.kind) {
      case StepKind::kLiteral:
      case StepKind::kVariable: {
        const ValueRecord* v = records[k];
        if (!v || v->null || !scalar_type(v->type)) return 0;
        out[count++] = {v->type == kPlainBoolean ? TypedCode::kLoadBoolean : TypedCode::kLoadNumber, v, {}};
        types[depth++] = v->type;
        break;
      }
      case StepKind::kNumber: {
        const TypeWord lt = types[depth - 2], rt = types[depth - 1];
        if (!number_operands(lt, rt)) return 0;
        TypedStep& last = out[count - 1];
        // The right operand was the last load: the operator reads it itself.
        if (last.code == TypedCode::kLoadNumber) last.code = typed_operator(step.op, lt, rt, true);
        else out[count++] = {typed_operator(step.op, lt, rt, false), nullptr, {}};
        types[depth - 2] = number_result_type(compares(step.op), lt, rt);
        --depth;
        break;
      }
      case StepKind::kAnd:
      case StepKind::kOr:
        if (types[depth - 2] != kPlainBoolean || types[depth - 1] != kPlainBoolean) return 0;
        out[count++] = {step.kind == StepKind::kAnd ? TypedCode::kAnd : TypedCode::kOr, nullptr, {}};
        --depth;
        break;
      case StepKind::kLength:
        return 0;
    }
  }
  return depth == 1 ? count : 0;
}

// The typed steps of an assignment that evaluate_scaled computed over
// these records with these operations; their count, or 0 when an operand
// record is not one the register steps read in place.
unsigned compile_scaled(ExpressionPlan* p, ValueRecord* const* records, const ScaledOperation* operations,
                        TypedStep* out) {
  const PlanStep* steps = p->steps();
  for (unsigned k = 0; k < p->step_count; ++k) {
    if (steps[k].kind == StepKind::kNumber) {
      out[k] = {TypedCode::kScaledOperator, nullptr, operations[k]};
      continue;
    }
    const ValueRecord* v = records[k];
    if (v->external) return 0;
    const TypedCode load = v->type == kPlainInteger          ? TypedCode::kLoadScaledInteger
                           : steps[k].kind == StepKind::kLiteral ? TypedCode::kLoadScaledLiteral
                                                                 : TypedCode::kLoadScaled;
    out[k] = {load, v, {}};
  }
  return p->step_count;
}

// The first round of "name = expression" or of a branch in the scaled
// form: kRan, the branch's truth, or kGeneral.
int first_scaled_round(ExpressionPlan* p, LoopStatement* out) {
  ValueRecord* records[kMaxSteps];
  ScaledOperation operations[kMaxSteps];
  ScaledScalar result;
  if (!evaluate_scaled(p, &result, records, operations)) return kGeneral;
  out->typed_count = static_cast<std::uint8_t>(compile_scaled(p, records, operations, out->typed));
  if (!out->typed_count) return kGeneral;
  out->scaled = true;
  if (p->taker == Taker::kBranch) return result.value == kTrue;
  out->target = scaled_assign_target(p->after);
  if (!out->target || !scaled_store(out->target, result)) return kGeneral;
  out->result_scale = type_scale(result.type);
  return kRan;
}

// The memo of the packed decimal of width bytes at data, a record's
// (register_steps.h), made at its first use with bytes that no record
// holds, so that the first load reads the record; null when the record is
// too long or the loop has no room, which holds for every step on it.
ScaledMemo* memo_of(RegisterLoop& loop, void* data, unsigned width) {
  for (unsigned k = 0; k < loop.memo_count; ++k)
    if (loop.memos[k].record == data) return &loop.memos[k];
  if (loop.memo_count == kMaxTypedSteps || width > kScaledMemoBytes) return nullptr;
  ScaledMemo& m = loop.memos[loop.memo_count++];
  m.record = static_cast<std::uint8_t*>(data);
  m.width = static_cast<std::uint8_t>(width);
  m.bytes[0] = m.bytes[1] = ~std::uint64_t{0};
  m.value = 0;
  m.pending = false;
  return &m;
}

}  // namespace

int first_round(StatementNode* n, LoopStatement* out) {
  ExpressionPlan* p = n->plan;
  out->taker = p->taker;
  out->appends = false;
  out->scaled = false;
  if (p->taker == Taker::kStep) {
    out->target = step_target(n);
    if (!out->target) return kGeneral;
    out->delta = step_delta(n);
    step_number(out->target, out->delta);
    return kRan;
  }
  Scalar stack[kMaxDepth];
  ValueRecord* records[kMaxSteps];
  if (evaluate(p, stack, records) != 1) {
    const int scaled = first_scaled_round(p, out);
    if (scaled != kGeneral) return scaled;
    out->scaled = false;
    out->appends = append_in_place(p, &out->target, &out->right);
    return out->appends ? kRan : kGeneral;
  }
  out->typed_count = static_cast<std::uint8_t>(compile_typed(p, records, out->typed));
  if (!out->typed_count) return kGeneral;
  if (p->taker == Taker::kBranch) return stack[0].type == kPlainBoolean ? stack[0].bits == kTrue : kGeneral;
  out->target = assign_target(p->after, stack[0]);
  // An integer for a DECIMAL or MONEY variable.
  if (!out->target) return first_scaled_round(p, out);
  set_number_result(out->target, stack[0].type, 0, stack[0].bits);
  return kRan;
}

void compile_region(RegisterLoop& loop, unsigned r, const LoopStatement& l) {
  RegisterStep* out = loop.steps[r];
  RegisterStep* on_true = loop.steps[loop.next[r][0]];
  RegisterStep* on_false = loop.steps[loop.next[r][1]];
  if (l.taker == Taker::kStep || l.appends) {
    out[0] = RegisterStep{};
    if (l.appends) {
      out[0].code = RegisterCode::kAppend;
      out[0].target = l.target;
      out[0].appended = l.right;
    } else {
      out[0].code = l.target->type == kPlainInteger ? RegisterCode::kStepInteger : RegisterCode::kStepFloat;
      out[0].delta = l.delta;
      out[0].out = l.target->store.bytes;
    }
    out[0].next = on_true;
    return;
  }
  if (l.scaled) {
    const void* result;
    const unsigned count =
        register_expression(l.typed, l.typed_count, loop.temporaries, loop.constants[r], nullptr, out, &result);
    for (unsigned k = 0; k < count; ++k)
      if (out[k].code == RegisterCode::kLoadScaled)
        out[k].memo = memo_of(loop, const_cast<void*>(out[k].left), out[k].width);
    if (l.taker == Taker::kBranch) {
      RegisterStep& end = out[count];
      end = RegisterStep{};
      end.code = RegisterCode::kBranch;
      end.left = result;
      end.on_true = on_true;
      end.next = on_false;
      return;
    }
    RegisterStep& store = out[count];
    store = RegisterStep{};
    store.code = RegisterCode::kStoreScaled;
    store.out = l.target->store.bytes;
    store.left = result;
    store.width = static_cast<std::uint8_t>(l.target->length());
    const unsigned to_scale = type_scale(l.target->type);
    store.shift[0] = static_cast<std::uint8_t>(to_scale > l.result_scale ? to_scale - l.result_scale : 0);
    store.shift[1] = static_cast<std::uint8_t>(l.result_scale > to_scale ? l.result_scale - to_scale : 0);
    store.memo = memo_of(loop, store.out, store.width);
    store.next = on_true;
    return;
  }
  const bool branch = l.taker == Taker::kBranch;
  const void* result;
  unsigned count = register_expression(l.typed, l.typed_count, loop.temporaries, loop.constants[r],
                                       branch ? nullptr : l.target->store.bytes, out, &result);
  RegisterStep* last = count ? &out[count - 1] : nullptr;
  const bool computed = last && register_is_operator(last->code) && last->out == result;
  if (branch && computed && register_form(last->code) >= kFirstComparisonForm) {
    last->code = register_compare_branch(register_form(last->code));
    last->on_true = on_true;
    last->next = on_false;
    return;
  }
  if (!branch && computed) {
    last->code = register_operator(register_form(last->code), RegisterCode::kFirstOperatorThenNext);
    last->next = on_true;
    return;
  }
  RegisterStep& end = out[count];
  end = RegisterStep{};
  end.code = branch ? RegisterCode::kBranch : RegisterCode::kNext;
  end.left = result;
  end.on_true = on_true;
  end.next = branch ? on_false : on_true;
}

void flush_scaled_memos(RegisterLoop& loop) {
  for (unsigned k = 0; k < loop.memo_count; ++k) {
    ScaledMemo& m = loop.memos[k];
    if (!m.pending) continue;
    const unsigned __int128 image = scaled_image(m.width, m.value);
    m.bytes[0] = static_cast<std::uint64_t>(image);
    m.bytes[1] = static_cast<std::uint64_t>(image >> 64);
    __builtin_memcpy(m.record, m.bytes, kScaledMemoBytes);
    m.pending = false;
  }
}

}  // namespace brenvox::plan
