// Evaluating an expression plan's steps over a small stack of plain scalars,
// reading its operands' records in place. Inline: the plan runner and a
// loop's first round (loop_regions.cpp) evaluate per statement, and a call
// per evaluation would cost as much as the evaluation itself.
#pragma once

#include <cstdint>

#include "engine/interp/expression_plan_record.h"
#include "engine/interp/node_operands.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/calculation.h"
#include "engine/values/number_ops.h"
#include "engine/values/value.h"

namespace brenvox::plan {

// A plain value that is not NULL; source is the operand node whose value it
// is, as the general path would push it, or null for a computed one.
struct Scalar {
  TypeWord type;
  std::uint64_t bits;
  const StatementNode* source;
};

inline bool scalar_type(TypeWord t) { return t == kPlainInteger || t == kPlainFloat || t == kPlainBoolean; }

// The type of a Scalar that stands for an operand whose value is not a
// plain scalar (a text, a NULL, a decimal): its source's record, which no
// operator reads and which only a call's arguments pass on as they are.
// Its bits hold the record's address as the operand step read it, valid
// until anything but the plan's own steps runs.
constexpr TypeWord kRecordOperand = 0;

[[gnu::always_inline]] inline Scalar record_operand(const ValueRecord* v, const StatementNode* source) {
  return Scalar{kRecordOperand, reinterpret_cast<std::uintptr_t>(v), source};
}

// A variable the general path reads in place: a value of its own, not a
// cursor.
[[gnu::always_inline]] inline SymbolRecord* readable_symbol(StatementNode* n) {
  SymbolRecord* sym = symbol_find_cached(name_a(n), n->symbol);
  if (!sym) return nullptr;
  // Writable or read-only, not a cursor, in one compare.
  const std::uint32_t kind = sym->kind & (kSymCursor | kSymWritable | kSymReadOnly);
  return kind - 1 < (kSymWritable | kSymReadOnly) ? sym : nullptr;
}

[[gnu::always_inline]] inline bool read_record(const ValueRecord* v, const StatementNode* source, Scalar* out) {
  if (!v || v->null || !scalar_type(v->type)) return false;
  out->type = v->type;
  out->bits = v->type == kPlainBoolean ? v->store.bytes[0] : number_bits(v);
  out->source = source;
  return true;
}

// The record an operand step reads: a literal's own, a variable's current
// value; null when the variable is not one the general path reads in place.
[[gnu::always_inline]] inline ValueRecord* operand_record(const PlanStep& step) {
  if (step.kind == StepKind::kLiteral) return value_a(step.node);
  SymbolRecord* sym = readable_symbol(step.node);
  return sym ? sym->value : nullptr;
}

// The record an operand's Scalar stands for (see Scalar::source); null for
// a computed one. Read before anything but the plan's steps runs.
[[gnu::always_inline]] inline const ValueRecord* source_record(const Scalar& s) {
  if (s.type == kRecordOperand) return reinterpret_cast<const ValueRecord*>(s.bits);
  if (!s.source) return nullptr;
  if (s.source->kind == node::kLiteral) return value_a(const_cast<StatementNode*>(s.source));
  const SymbolRecord* sym = readable_symbol(const_cast<StatementNode*>(s.source));
  return sym ? sym->value : nullptr;
}

// $len of the operand on top, in place of it; false when the call's name
// is not the system's built-in now or the operand is a computed value.
bool length_in_place(StatementNode* call, Scalar* top);
// $len of the record v as the call gives it, into out; false when the
// call's name is not the system's built-in now.
bool length_of_record(StatementNode* call, const ValueRecord* v, Scalar* out);

// The record of an operand step, also kept in records[k] when records is
// given.
[[gnu::always_inline]] inline ValueRecord* step_record(PlanStep* step, PlanStep* first, ValueRecord** records) {
  ValueRecord* v = operand_record(*step);
  if (records) records[step - first] = v;
  return v;
}

// Computes the plan's steps onto stack; the depth reached, or -1 when an
// operand is not a plain scalar or an operator would not give a plain
// result without an error. With any_operand, an operand that is not a
// plain scalar is a kRecordOperand as long as no operator reads it. Operand
// step k's record goes to records[k] when records is given (see run_loop).
[[gnu::always_inline]] inline int evaluate(ExpressionPlan* p, Scalar* stack, ValueRecord** records,
                                           bool any_operand = false) {
  PlanStep* const first = p->steps();
  if (p->shape == Shape::kVariable) {
    const ValueRecord* v = step_record(first, first, records);
    if (read_record(v, first->node, stack)) return 1;
    if (!any_operand || !v) return -1;
    *stack = record_operand(v, first->node);
    return 1;
  }
  if (p->shape == Shape::kVariableLiteral) {
    const ValueRecord* l = step_record(first, first, records);
    if (records) records[1] = value_a(first[1].node);
    if (!l || l->null || !plain_number_type(l->type)) return -1;
    const NumberOp op = first[2].op;
    const ScalarArgument r = p->literal;
    if (!number_op_defined(op, l->type, r.type, r.bits)) return -1;
    stack[0].bits = number_image_of(op, l->type, number_bits(l), r.type, r.bits);
    stack[0].type = number_result_type(compares(op), l->type, r.type);
    stack[0].source = nullptr;
    return 1;
  }
  if (p->shape == Shape::kVariableLength) {
    const ValueRecord* v = step_record(first, first, records);
    return v && length_of_record(first[1].node, v, stack) ? 1 : -1;
  }
  if (p->shape == Shape::kOperands) {
    int depth = 0;
    for (PlanStep* step = first, *end = first + p->step_count; step != end; ++step, ++depth) {
      const ValueRecord* v = step_record(step, first, records);
      if (!read_record(v, step->node, &stack[depth])) {
        if (!any_operand || !v) return -1;
        stack[depth] = record_operand(v, step->node);
      }
    }
    return depth;
  }
  // "left right operator" on numbers, without a dispatch per step.
  if (p->step_count == 3 && first[2].kind == StepKind::kNumber) {
    const ValueRecord* l = step_record(first, first, records);
    const ValueRecord* r = step_record(first + 1, first, records);
    if (!l || !r || (l->null | r->null) || !number_operands(l->type, r->type)) return -1;
    const NumberOp op = first[2].op;
    const std::uint64_t rb = number_bits(r);
    if (!number_op_defined(op, l->type, r->type, rb)) return -1;
    stack[0].bits = number_image_of(op, l->type, number_bits(l), r->type, rb);
    stack[0].type = number_result_type(compares(op), l->type, r->type);
    stack[0].source = nullptr;
    return 1;
  }
  int depth = 0;
  for (PlanStep* step = first, *end = first + p->step_count; step != end; ++step) {
    switch (step->kind) {
      case StepKind::kLiteral:
      case StepKind::kVariable: {
        const ValueRecord* v = step_record(step, first, records);
        if (!read_record(v, step->node, &stack[depth])) {
          if (!(any_operand || step->any_value) || !v) return -1;
          stack[depth] = record_operand(v, step->node);
        }
        ++depth;
        break;
      }
      case StepKind::kLength:
        if (!length_in_place(step->node, &stack[depth - 1])) return -1;
        break;
      case StepKind::kNumber: {
        Scalar& l = stack[depth - 2];
        const Scalar& r = stack[depth - 1];
        if (!number_operands(l.type, r.type) || !number_op_defined(step->op, l.type, r.type, r.bits)) return -1;
        const bool comparison = compares(step->op);
        l.bits = number_image_of(step->op, l.type, l.bits, r.type, r.bits);
        l.type = number_result_type(comparison, l.type, r.type);
        l.source = nullptr;
        --depth;
        break;
      }
      case StepKind::kAnd:
      case StepKind::kOr: {
        Scalar& l = stack[depth - 2];
        const Scalar& r = stack[depth - 1];
        if (l.type != kPlainBoolean || r.type != kPlainBoolean) return -1;
        const auto& table = step->kind == StepKind::kAnd ? kTruthAnd : kTruthOr;
        l.bits = table[l.bits & 3][r.bits & 3];
        l.source = nullptr;
        --depth;
        break;
      }
    }
  }
  return depth;
}

}  // namespace brenvox::plan
