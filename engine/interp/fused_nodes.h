// Fused nodes: a few nodes that always run one after the other ("left right
// operator" and the statement that takes the result) run as one step when
// their operands are plain numbers, with no values on the argument stack and
// no dispatch in between. The first node of such a run is marked with a
// fused step; the nodes themselves stay as compiled, so a run entered in the
// middle, or one whose operands are not plain numbers, takes the general
// path, and the outcome is the same either way.
//
// A step first resolves what it reads and writes (the records of its
// operands and target, with every check the general path would make) and
// then computes; a loop made only of such steps resolves them all once per
// entry and then runs its rounds on the records (see run_fused_loop).
//
// The steps are inline so that the run loop runs them without a call; each
// takes the node to run and answers the node to run next. A step that
// cannot run fused runs its node the general way (fused::general).
#pragma once

#include <cstring>

#include "engine/interp/arguments.h"
#include "engine/interp/interp.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/calc_state.h"
#include "engine/values/number_ops.h"

namespace brenvox {

// The steps (StatementNode::fused).
namespace fused_step {
constexpr std::uint8_t kNone = 0, kNumberPush = 1, kNumberBranch = 2, kNumberAssign = 3, kIncrement = 4;
}  // namespace fused_step

// Marks the fused runs of a compiled list (every node reachable by next).
void plan_fused_nodes(StatementNode* first);

namespace fused {

// fused_flags of an assignment step: whether the target was compared with
// the left operand yet, and whether it is that operand ("x = x + 1"). Of a
// branch step: it heads a loop of steps.
constexpr std::uint8_t kTargetChecked = 1, kTargetIsLeft = 2, kLoopHead = 4;

// A variable the general path may overwrite in place: writable, not a
// cursor, without an assignment hook.
inline bool in_place_variable(const SymbolRecord* sym) {
  return sym && (sym->kind & (kSymWritable | kSymCursor)) == kSymWritable &&
         !((sym->kind & kSymSystem) && sym->assign_hook);
}

inline bool plain_value(const ValueRecord* v) { return v && !v->null && plain_number_type(v->type); }

// A record that a step may overwrite: owned and inline.
inline bool writable_record(const ValueRecord* v) { return v && !v->shared() && !v->external; }

// The record of an operand node when it is a plain number that is not NULL:
// a literal's own record or the current value of a variable that the
// general path reads in place (its symbol then goes to *symbol); null
// otherwise.
[[gnu::always_inline]] inline ValueRecord* plain_operand(StatementNode* n, SymbolRecord** symbol) {
  if (n->kind == node::kLiteral) {
    ValueRecord* v = value_a(n);
    return plain_value(v) ? v : nullptr;
  }
  SymbolRecord* sym = symbol_find_cached(name_a(n), n->symbol);
  if (!sym || (sym->kind & kSymCursor) || !(sym->kind & (kSymWritable | kSymReadOnly))) return nullptr;
  *symbol = sym;
  return plain_value(sym->value) ? sym->value : nullptr;
}

// The statement's arguments start empty: a fused step leaves the stack as
// the general path would.
inline bool arguments_at_base() {
  const ArgumentStack* st = current_session()->arguments;
  return !st || st->count == st->base;
}

inline StatementNode* after_operator(StatementNode* x) { return x->next->next->next; }

// "left right operator" from x on, resolved.
struct Operation {
  NumberOp op;
  const ValueRecord* left;
  const ValueRecord* right;
  SymbolRecord* left_symbol;  // when the left operand is a variable
  TypeWord type;              // of the result
  [[gnu::always_inline]] std::uint64_t image() const { return number_image(op, left, right); }
};

[[gnu::always_inline]] inline bool resolve_operation(StatementNode* x, Operation* out) {
  StatementNode* y = x->next;
  SymbolRecord* right_symbol = nullptr;
  out->left_symbol = nullptr;
  out->left = plain_operand(x, &out->left_symbol);
  if (!out->left) return false;
  out->right = plain_operand(y, &right_symbol);
  if (!out->right) return false;
  out->op = static_cast<NumberOp>(x->fused_op);
  out->type = number_result_type(compares(out->op), out->left->type, out->right->type);
  return true;
}

// Works out target_is_left (below) the first time.
[[gnu::noinline]] void check_target(StatementNode* x, const StatementNode* assign);
// Whether the assignment after x stores into the variable that x reads
// (known once the assignment's form is).
inline bool target_is_left(StatementNode* x, const StatementNode* assign) {
  if (!(x->fused_flags & kTargetChecked)) check_target(x, assign);
  return x->fused_flags & kTargetIsLeft;
}

// The record that the assignment after x overwrites with the result of
// operation; null when the general path must run. The statement's form is
// known once it has run the general way.
[[gnu::always_inline]] inline ValueRecord* resolve_assign_target(StatementNode* x, const Operation& operation) {
  StatementNode* assign = after_operator(x);
  if (assign->assign.token != tok::kAssign || !arguments_at_base()) return nullptr;
  SymbolRecord* sym = target_is_left(x, assign) ? operation.left_symbol
                                                : symbol_find_cached(assign->assign.name, assign->symbol);
  if (!in_place_variable(sym) || sym->type != operation.type) return nullptr;
  ValueRecord* v = sym->value;
  return writable_record(v) && v->type == operation.type ? v : nullptr;
}

// The record that "name++" or "name--" changes, with the change in *delta;
// null when the general path must run (anything that may raise an error).
[[gnu::always_inline]] inline ValueRecord* resolve_increment(StatementNode* n, int* delta) {
  const std::uint8_t token = n->assign.token;
  if ((token != tok::kIncrement && token != tok::kDecrement) || !arguments_at_base()) return nullptr;
  SymbolRecord* sym = symbol_find_cached(n->assign.name, n->symbol);
  if (!in_place_variable(sym) || !plain_value(sym->value) || !writable_record(sym->value)) return nullptr;
  *delta = token == tok::kIncrement ? 1 : -1;
  return sym->value;
}

// As symbol_increment on a plain number: integers wrap around.
inline void increment_number(ValueRecord* v, int delta) {
  if (v->type == kPlainInteger) {
    const std::uint32_t x = static_cast<std::uint32_t>(integer_of(v)) + static_cast<std::uint32_t>(delta);
    std::memcpy(v->store.bytes, &x, 4);
  } else {
    const double x = number_of(v) + delta;
    std::memcpy(v->store.bytes, &x, 8);
  }
}

inline StatementNode* branch_target(StatementNode* x, bool truth) {
  StatementNode* jump = after_operator(x);
  return truth ? jump->next : node_a(jump);
}

// Runs n through its own kind's handler, as the run loop would.
[[gnu::noinline]] StatementNode* general(StatementNode* n);

}  // namespace fused

// "left right operator": pushes the result.
[[gnu::always_inline]] inline StatementNode* run_fused_number_push(StatementNode* x) {
  fused::Operation o;
  if (!fused::resolve_operation(x, &o)) return fused::general(x);
  ValueRecord* v = value_new(o.type);
  if (!v) return fused::general(x);
  clear_last_conversion_code();
  set_number_result(v, o.type, 0, o.image());
  argument_push_on(current_session()->arguments, v);
  return fused::after_operator(x);
}

// "left right comparison" and the jump taken unless it is true.
[[gnu::always_inline]] inline StatementNode* run_fused_number_branch(StatementNode* x) {
  fused::Operation o;
  if (!fused::resolve_operation(x, &o)) return fused::general(x);
  clear_last_conversion_code();
  return fused::branch_target(x, o.image() == kTrue);
}

// "left right operator" and "name = ?": the result goes into the variable's
// own record when it already holds a value of the result's type.
[[gnu::always_inline]] inline StatementNode* run_fused_number_assign(StatementNode* x) {
  fused::Operation o;
  ValueRecord* target;
  if (!fused::resolve_operation(x, &o) || !(target = fused::resolve_assign_target(x, o)))
    return fused::general(x);
  clear_last_conversion_code();
  set_number_result(target, o.type, 0, o.image());
  return fused::after_operator(x)->next;
}

// "name++" and "name--" on a plain number variable.
[[gnu::always_inline]] inline StatementNode* run_fused_increment(StatementNode* n) {
  int delta;
  ValueRecord* v = fused::resolve_increment(n, &delta);
  if (!v) return fused::general(n);
  fused::increment_number(v, delta);
  return n->next;
}

}  // namespace brenvox
