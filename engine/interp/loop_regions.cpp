// Finding a loop statement's records at its first round and writing its
// region of register steps (see loop_regions.h).
#include "engine/interp/loop_regions.h"

#include "engine/interp/in_place_statements.h"
#include "engine/interp/plan_evaluation.h"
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
        out[count++] = {v->type == kPlainBoolean ? TypedCode::kLoadBoolean : TypedCode::kLoadNumber, v};
        types[depth++] = v->type;
        break;
      }
      case StepKind::kNumber: {
        const TypeWord lt = types[depth - 2], rt = types[depth - 1];
        if (!number_operands(lt, rt)) return 0;
        TypedStep& last = out[count - 1];
        // The right operand was the last load: the operator reads it itself.
        if (last.code == TypedCode::kLoadNumber) last.code = typed_operator(step.op, lt, rt, true);
        else out[count++] = {typed_operator(step.op, lt, rt, false), nullptr};
        types[depth - 2] = number_result_type(compares(step.op), lt, rt);
        --depth;
        break;
      }
      case StepKind::kAnd:
      case StepKind::kOr:
        if (types[depth - 2] != kPlainBoolean || types[depth - 1] != kPlainBoolean) return 0;
        out[count++] = {step.kind == StepKind::kAnd ? TypedCode::kAnd : TypedCode::kOr, nullptr};
        --depth;
        break;
    }
  }
  return depth == 1 ? count : 0;
}

}  // namespace

int first_round(StatementNode* n, LoopStatement* out) {
  ExpressionPlan* p = n->plan;
  out->taker = p->taker;
  out->appends = false;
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
    out->appends = append_in_place(p, &out->target, &out->right);
    return out->appends ? kRan : kGeneral;
  }
  out->typed_count = static_cast<std::uint8_t>(compile_typed(p, records, out->typed));
  if (!out->typed_count) return kGeneral;
  if (p->taker == Taker::kBranch) return stack[0].type == kPlainBoolean ? stack[0].bits == kTrue : kGeneral;
  out->target = assign_target(p->after, stack[0]);
  if (!out->target) return kGeneral;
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
  const bool branch = l.taker == Taker::kBranch;
  const void* result;
  unsigned count = register_expression(l.typed, l.typed_count, loop.temporaries,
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

}  // namespace brenvox::plan
