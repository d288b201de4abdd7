// Statements that a plan runs in place: "name = result" overwriting the
// variable's own record, "name = name + text" appending to it, "name++" and
// "name--", and an assignment of the one value a call left on the argument
// stack. Each answers null or false when the general path must run the
// statement, so that every conversion, hook and error stays the general
// path's. Inline for the same reason as plan_evaluation.h.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/interp/arguments.h"
#include "engine/interp/expression_plan_record.h"
#include "engine/interp/operands.h"
#include "engine/interp/plan_evaluation.h"
#include "engine/session/session.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/calc_state.h"
#include "engine/values/litcalc.h"
#include "engine/values/number_ops.h"
#include "engine/values/text_append.h"

namespace brenvox::plan {

[[gnu::always_inline]] inline bool arguments_at_base() {
  const ArgumentStack* st = current_session()->arguments;
  return !st || st->count == st->base;
}

// An assignment's token ("=", "++", "--"): the general path keeps it in
// the node the first time it runs; a plan reads it itself the first time
// it asks, so that a statement that runs only once (most of a program's top
// level) runs in place as well. 0 when the general path must read it.
[[gnu::noinline]] inline void read_assignment_head(StatementNode* n) {
  const char* name;
  std::uint8_t token;
  if (!assignment_head(stream_b(n), &name, &token)) return;
  n->assign_name = name;
  n->assign_token = token;
}

[[gnu::always_inline]] inline std::uint8_t assignment_token(StatementNode* n) {
  if (!n->assign_token) [[unlikely]]
    read_assignment_head(n);
  return n->assign_token;
}

// A variable whose record an assignment may overwrite in place: writable,
// not a cursor, without an assignment hook, holding an owned inline record
// of the type.
[[gnu::always_inline]] inline ValueRecord* in_place_target(StatementNode* assign, TypeWord type) {
  SymbolRecord* sym = symbol_find_cached(assign->assign_name, assign->symbol);
  if (!sym || (sym->kind & (kSymWritable | kSymCursor)) != kSymWritable ||
      ((sym->kind & kSymSystem) && sym->assign_hook) || sym->type != type)
    return nullptr;
  ValueRecord* v = sym->value;
  return v && !v->shared() && !v->external && v->type == type ? v : nullptr;
}

// The record that "name = result" overwrites in place; null when the
// assignment must run the general way (its form not known yet, other values
// before it, a conversion).
[[gnu::always_inline]] inline ValueRecord* assign_target(StatementNode* assign, const Scalar& result) {
  if (assignment_token(assign) != tok::kAssign || !arguments_at_base()) return nullptr;
  return in_place_target(assign, result.type);
}

[[gnu::always_inline]] inline StatementNode* assign_in_place(StatementNode* assign, const Scalar& result) {
  ValueRecord* v = assign_target(assign, result);
  if (!v) return nullptr;
  set_number_result(v, result.type, 0, result.bits);
  return assign->next;
}

// The VARCHAR variable that "name = name + text" appends to in place: the
// assignment's own, writable without a hook and of undeclared length, so
// that assigning the concatenation keeps its record as it is; null for
// the general path.
[[gnu::always_inline]] inline ValueRecord* append_target(ExpressionPlan* p) {
  StatementNode* assign = p->after;
  if (!p->may_append || assignment_token(assign) != tok::kAssign || !arguments_at_base()) return nullptr;
  SymbolRecord* sym = symbol_find_cached(assign->assign_name, assign->symbol);
  if (!sym || sym != readable_symbol(p->steps()[0].node) || (sym->kind & (kSymWritable | kSymCursor)) != kSymWritable ||
      ((sym->kind & kSymSystem) && sym->assign_hook) || type_storage(sym->type) != SC_VARCHAR ||
      type_length(sym->type) != 0)
    return nullptr;
  return sym->value;
}

// Runs "name = name + text" as an append; false when it cannot.
inline bool append_in_place(ExpressionPlan* p, ValueRecord** target, const ValueRecord** right) {
  *target = append_target(p);
  if (!*target) return false;
  *right = operand_record(p->steps()[1]);
  if (!text_append_in_place(*target, *right)) return false;
  // The general operator and assignment leave no conversion code behind.
  clear_last_conversion_code();
  return true;
}

// The plain number record that "name++" or "name--" changes in place; null
// when the general path must run (anything that may raise an error).
[[gnu::always_inline]] inline ValueRecord* step_target(StatementNode* n) {
  const std::uint8_t token = assignment_token(n);
  if ((token != tok::kIncrement && token != tok::kDecrement) || !arguments_at_base()) return nullptr;
  SymbolRecord* sym = symbol_find_cached(n->assign_name, n->symbol);
  if (!sym || (sym->kind & (kSymWritable | kSymCursor)) != kSymWritable ||
      ((sym->kind & kSymSystem) && sym->assign_hook))
    return nullptr;
  ValueRecord* v = sym->value;
  return v && !v->null && !v->shared() && !v->external && plain_number_type(v->type) ? v : nullptr;
}

// As symbol_increment on a plain number: integers wrap around.
[[gnu::always_inline]] inline void step_number(ValueRecord* v, int delta) {
  if (v->type == kPlainInteger) {
    const std::uint32_t x = static_cast<std::uint32_t>(integer_of(v)) + static_cast<std::uint32_t>(delta);
    std::memcpy(v->store.bytes, &x, 4);
  } else {
    const double x = number_of(v) + delta;
    std::memcpy(v->store.bytes, &x, 8);
  }
}

// "name = value" on the one value that a call or another node left for the
// assignment: a value that the general assignment keeps as it is (a
// fixed-size value of the variable's type, any value for a GENERIC one)
// replaces the variable's record as it would; false for the general path.
[[gnu::always_inline]] inline bool assign_stacked(StatementNode* n) {
  if (assignment_token(n) != tok::kAssign) return false;
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count != st->base + 1) return false;
  ValueRecord*& slot = st->slots[st->base];
  if (is_number_slot(slot)) {
    // A call's number: into the variable's record in place when it can,
    // else as a record of its own.
    const ScalarArgument number = st->numbers[st->base];
    if (ValueRecord* target = in_place_target(n, number.type)) {
      slot = nullptr;
      if (--st->count == 0) {
        st->base = 0;
        st->borrowed_from = kArgumentNoneBorrowed;
      }
      set_number_result(target, number.type, 0, number.bits);
      clear_last_conversion_code();
      return true;
    }
    slot = number_slot_record(number);
  }
  ValueRecord* v = slot;
  // A borrowed slot is tagged, a lent record shared: both go the general way.
  if (!v || (reinterpret_cast<std::uintptr_t>(v) & kArgumentBorrowedBit) || v->shared()) return false;
  SymbolRecord* sym = symbol_find_cached(n->assign_name, n->symbol);
  if (!sym || (sym->kind & (kSymWritable | kSymCursor)) != kSymWritable ||
      ((sym->kind & kSymSystem) && sym->assign_hook) || v->storage() == SC_CURSOR ||
      !value_convert_keeps(sym->type, v))
    return false;
  slot = nullptr;
  if (--st->count == 0) {
    st->base = 0;
    st->borrowed_from = kArgumentNoneBorrowed;
  }
  value_release(sym->value);
  sym->value = v;
  clear_last_conversion_code();
  return true;
}

inline int step_delta(const StatementNode* n) { return n->assign_token == tok::kIncrement ? 1 : -1; }

[[gnu::always_inline]] inline StatementNode* step_in_place(StatementNode* n) {
  ValueRecord* v = step_target(n);
  if (!v) return nullptr;
  step_number(v, step_delta(n));
  return n->next;
}

}  // namespace brenvox::plan
