// Fused nodes: a few nodes that always run one after the other ("left right
// operator" and the statement that takes the result) run as one step when
// their operands are plain numbers, with no values on the argument stack and
// no dispatch in between. The first node of such a run is marked with a
// fused kind; the nodes themselves stay as compiled, so a run entered in the
// middle, or one whose operands are not plain numbers, takes the general
// path, and the outcome is the same either way.
//
// The steps are inline so that the run loop runs them without a call; each
// takes the node that the loop is running (g_interp.node) and answers the
// node to run next.
#pragma once

#include <cstring>

#include "engine/api/client/session.h"
#include "engine/runtime/interp/arguments.h"
#include "engine/runtime/interp/interp.h"
#include "engine/runtime/values/calc_state.h"
#include "engine/runtime/values/number_ops.h"
#include "engine/runtime/values/symbols.h"

namespace brenvox {

// Marks the fused runs of a compiled list (every node reachable by next).
void plan_fused_nodes(StatementNode* first);

namespace fused {

// A variable the general path may overwrite in place: writable, not a
// cursor, without an assignment hook.
inline bool in_place_variable(const SymbolRecord* sym) {
  return sym && (sym->kind & (kSymWritable | kSymCursor)) == kSymWritable &&
         !((sym->kind & kSymSystem) && sym->assign_hook);
}

// The record of an operand node when it is a plain number that is not NULL:
// a literal's own record or the current value of a variable that the
// general path reads in place; null otherwise.
[[gnu::always_inline]] inline const ValueRecord* plain_operand(StatementNode* n) {
  const ValueRecord* v;
  if (n->kind == node::kLiteral) {
    v = value_a(n);
  } else {
    const SymbolRecord* sym = symbol_find_cached(name_a(n), n->symbol);
    if (!sym || (sym->kind & kSymCursor) || !(sym->kind & (kSymWritable | kSymReadOnly))) return nullptr;
    v = sym->value;
  }
  return v && !v->null && plain_number_type(v->type) ? v : nullptr;
}

// The statement's arguments start empty: a fused step leaves the stack as
// the general path would.
inline bool arguments_at_base() {
  const ArgumentStack* st = current_session()->arguments;
  return !st || st->count == st->base;
}

struct NumberResult {
  TypeWord type;
  std::uint64_t image;
};

// "left right operator" from x on, when both operands are plain numbers.
[[gnu::always_inline]] inline bool number_result(StatementNode* x, NumberResult* out) {
  StatementNode* y = x->next;
  const ValueRecord* left = plain_operand(x);
  if (!left) return false;
  const ValueRecord* right = plain_operand(y);
  if (!right) return false;
  const auto op = static_cast<OperatorWord>(y->next->a);
  const bool comparison = number_comparison(op);
  clear_last_conversion_code();
  out->type = number_result_type(comparison, left->type, right->type);
  out->image = number_result_image(op, comparison, left, right);
  return true;
}

inline StatementNode* after_operator(StatementNode* x) { return x->next->next->next; }

// The node's own kind's handler: the general path.
[[gnu::noinline]] StatementNode* general(StatementNode* n);

}  // namespace fused

// "left right operator": pushes the result.
[[gnu::always_inline]] inline StatementNode* run_fused_number_push(StatementNode* x) {
  fused::NumberResult r;
  if (!fused::number_result(x, &r)) return fused::general(x);
  ValueRecord* v = value_new(r.type);
  if (!v) return fused::general(x);
  set_number_result(v, r.type, 0, r.image);
  argument_push_on(current_session()->arguments, v);
  return fused::after_operator(x);
}

// "left right comparison" and the jump taken unless it is true.
[[gnu::always_inline]] inline StatementNode* run_fused_number_branch(StatementNode* x) {
  fused::NumberResult r;
  if (!fused::number_result(x, &r)) return fused::general(x);
  StatementNode* jump = fused::after_operator(x);
  return (r.image & 0xFF) == kTrue ? jump->next : node_a(jump);
}

// "left right operator" and "name = ?": the result goes into the variable's
// own record when it already holds a value of the result's type.
[[gnu::always_inline]] inline StatementNode* run_fused_number_assign(StatementNode* x) {
  StatementNode* assign = fused::after_operator(x);
  fused::NumberResult r;
  // The statement's form is known once it has run the general way.
  if (assign->assign.token != tok::kAssign || !fused::arguments_at_base() || !fused::number_result(x, &r))
    return fused::general(x);
  SymbolRecord* sym = symbol_find_cached(assign->assign.name, assign->symbol);
  if (!fused::in_place_variable(sym) || sym->type != r.type) return fused::general(x);
  ValueRecord* v = sym->value;
  if (!v || v->type != r.type || v->shared() || v->external) return fused::general(x);
  set_number_result(v, r.type, 0, r.image);
  return assign->next;
}

// "name++" and "name--" on a plain number variable.
[[gnu::always_inline]] inline StatementNode* run_fused_increment(StatementNode* n) {
  const std::uint8_t token = n->assign.token;
  if ((token != tok::kIncrement && token != tok::kDecrement) || !fused::arguments_at_base())
    return fused::general(n);
  SymbolRecord* sym = symbol_find_cached(n->assign.name, n->symbol);
  // Anything that may raise an error goes the general way.
  if (!fused::in_place_variable(sym) || !sym->value || !plain_number_type(sym->value->type))
    return fused::general(n);
  ValueRecord* v = sym->value;
  const int delta = token == tok::kIncrement ? 1 : -1;
  if (v->type == kPlainInteger && !v->shared()) {
    // Integers wrap around, as in symbol_increment.
    const std::uint32_t x = static_cast<std::uint32_t>(integer_of(v)) + static_cast<std::uint32_t>(delta);
    std::memcpy(v->data(), &x, 4);
  } else {
    symbol_increment(sym, delta);
  }
  return n->next;
}

// The fused kinds' handlers for the kind table (see nodes.h).
StatementNode* node_fused_number_push();
StatementNode* node_fused_number_branch();
StatementNode* node_fused_number_assign();
StatementNode* node_fused_increment();

}  // namespace brenvox
