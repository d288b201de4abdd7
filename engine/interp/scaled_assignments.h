// Assignments that a plan runs in the scaled form of DECIMAL and MONEY
// (engine/values/scaled_decimal.h): "name = expression" whose operands are
// DECIMAL or MONEY values of at most 18 digits and plain INTEGERs under +,
// -, * and / (and integer expressions among them, % too), stored in the
// variable's own record converted to its declared type, and branches on a
// comparison of such values. Each answers false when the general path must run the statement:
// anything outside the form (NULL, FLOAT, text, other operators), an
// overflow, a variable the general assignment treats specially; that path
// then gives every result and error. Inline for the same reason as
// plan_evaluation.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/interp/expression_plan_record.h"
#include "engine/interp/in_place_statements.h"
#include "engine/interp/plan_evaluation.h"
#include "engine/values/scaled_decimal.h"

namespace brenvox::plan {

// An operand or result in the scaled form: its type (a scaled decimal, or
// a plain INTEGER operand) and value in units of the type's scale.
struct ScaledScalar {
  TypeWord type;
  std::int64_t value;
};

[[gnu::always_inline]] inline bool read_scaled(const ValueRecord* v, ScaledScalar* out) {
  if (!v || v->null) return false;
  out->type = v->type;
  if (v->type == kPlainInteger) {
    out->value = integer_of(v);
    return true;
  }
  return scaled_decimal_type(v->type) && scaled_read(v->length(), v->data(), &out->value);
}

// Computes the steps of an assignment's or a branch's plan in the scaled
// form into *result: an assignment's value (a scaled decimal, or a plain
// INTEGER that the variable converts), a branch's truth; false when a step
// is not one the form takes. Operand step k's record goes to records[k]
// when records is given, each operator's settled form to operations[k]
// when operations is given.
inline bool evaluate_scaled(ExpressionPlan* p, ScaledScalar* result, ValueRecord** records,
                            ScaledOperation* operations) {
  if (p->taker != Taker::kAssign && p->taker != Taker::kBranch) return false;
  ScaledScalar stack[kMaxDepth];
  int depth = 0;
  PlanStep* const first = p->steps();
  for (PlanStep* step = first, *end = first + p->step_count; step != end; ++step) {
    switch (step->kind) {
      case StepKind::kLiteral:
      case StepKind::kVariable:
        if (!read_scaled(step_record(step, first, records), &stack[depth])) return false;
        ++depth;
        break;
      case StepKind::kNumber: {
        ScaledScalar& l = stack[depth - 2];
        const ScaledScalar& r = stack[depth - 1];
        ScaledOperation o;
        if (!scaled_operation(step->op, l.type, r.type, &o) || !scaled_apply(o, l.value, r.value, &l.value))
          return false;
        l.type = o.result;
        if (operations) operations[step - first] = o;
        --depth;
        break;
      }
      default:
        return false;
    }
  }
  if (depth != 1) return false;
  const TypeWord t = stack[0].type;
  if (p->taker == Taker::kBranch ? t != kPlainBoolean : !scaled_decimal_type(t) && t != kPlainInteger) return false;
  *result = stack[0];
  return true;
}

// The record that "name = result" overwrites with a scaled result: a
// variable of a declared DECIMAL or MONEY type, writable without a hook,
// holding an owned inline record of that very type, as the general
// assignment's conversion would leave it.
[[gnu::always_inline]] inline ValueRecord* scaled_assign_target(StatementNode* assign) {
  if (assignment_token(assign) != tok::kAssign || !arguments_at_base()) return nullptr;
  SymbolRecord* sym = symbol_find_cached(assign->assign_name, assign->symbol);
  if (!sym || (sym->kind & (kSymWritable | kSymCursor)) != kSymWritable ||
      ((sym->kind & kSymSystem) && sym->assign_hook) || !scaled_decimal_type(sym->type))
    return nullptr;
  ValueRecord* v = sym->value;
  return v && !v->shared() && !v->external && v->type == sym->type ? v : nullptr;
}

// Stores result converted to target's type; false, nothing changed, when
// it does not fit.
[[gnu::always_inline]] inline bool scaled_store(ValueRecord* target, const ScaledScalar& result) {
  std::int64_t value;
  if (!scaled_rescale(result.value, type_scale(result.type), target->type, &value)) return false;
  std::memset(target->store.bytes, 0, kValueInlineBytes);
  scaled_write(target->length(), value, target->store.bytes);
  target->null = 0;
  // The general operators and assignment leave no conversion code behind.
  clear_last_conversion_code();
  return true;
}

// Runs the assignment or branch that p's steps compute in the scaled form:
// the node that follows; null when the general path must run it.
inline StatementNode* run_scaled(ExpressionPlan* p) {
  ScaledScalar result;
  if (!evaluate_scaled(p, &result, nullptr, nullptr)) return nullptr;
  if (p->taker == Taker::kBranch) {
    clear_last_conversion_code();
    return branch_target(p->after, result.value == kTrue);
  }
  ValueRecord* target = scaled_assign_target(p->after);
  return target && scaled_store(target, result) ? p->after->next : nullptr;
}

}  // namespace brenvox::plan
