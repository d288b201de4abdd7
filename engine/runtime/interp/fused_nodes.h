// Fused nodes: a few nodes that always run one after the other ("left right
// operator" and the statement that takes the result) run as one step when
// their operands are plain numbers, with no values on the argument stack and
// no dispatch in between. The first node of such a run is marked with a
// fused step; the nodes themselves stay as compiled, so a run entered in the
// middle, or one whose operands are not plain numbers, takes the general
// path, and the outcome is the same either way.
//
// The steps are inline so that the run loop runs them without a call; each
// takes the node to run and answers the node to run next. A step that
// cannot run fused runs its node the general way (fused::general).
#pragma once

#include <cstring>

#include "engine/api/client/session.h"
#include "engine/runtime/interp/arguments.h"
#include "engine/runtime/interp/interp.h"
#include "engine/runtime/values/calc_state.h"
#include "engine/runtime/values/number_ops.h"
#include "engine/runtime/values/symbols.h"

namespace brenvox {

// The steps (StatementNode::fused).
namespace fused_step {
constexpr std::uint8_t kNone = 0, kNumberPush = 1, kNumberBranch = 2, kNumberAssign = 3, kIncrement = 4;
}  // namespace fused_step

// Marks the fused runs of a compiled list (every node reachable by next).
void plan_fused_nodes(StatementNode* first);

namespace fused {

// fused_flags of an assignment step: whether the target was compared with
// the left operand yet, and whether it is that operand ("x = x + 1").
constexpr std::uint8_t kTargetChecked = 1, kTargetIsLeft = 2;

// A variable the general path may overwrite in place: writable, not a
// cursor, without an assignment hook.
inline bool in_place_variable(const SymbolRecord* sym) {
  return sym && (sym->kind & (kSymWritable | kSymCursor)) == kSymWritable &&
         !((sym->kind & kSymSystem) && sym->assign_hook);
}

inline bool plain_value(const ValueRecord* v) { return v && !v->null && plain_number_type(v->type); }

// The record of an operand node when it is a plain number that is not NULL:
// a literal's own record or the current value of a variable that the
// general path reads in place (its symbol then goes to *symbol); null
// otherwise.
[[gnu::always_inline]] inline const ValueRecord* plain_operand(StatementNode* n, SymbolRecord** symbol) {
  if (n->kind == node::kLiteral) {
    const ValueRecord* v = value_a(n);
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

struct NumberResult {
  TypeWord type;
  std::uint64_t image;
  SymbolRecord* left_symbol;  // the left operand's, when it is a variable
  ValueRecord* left;
};

// "left right operator" from x on, when both operands are plain numbers.
[[gnu::always_inline]] inline bool number_result(StatementNode* x, NumberResult* out) {
  StatementNode* y = x->next;
  SymbolRecord* right_symbol = nullptr;
  out->left_symbol = nullptr;
  const ValueRecord* left = plain_operand(x, &out->left_symbol);
  if (!left) return false;
  const ValueRecord* right = plain_operand(y, &right_symbol);
  if (!right) return false;
  const auto op = static_cast<NumberOp>(x->fused_op);
  clear_last_conversion_code();
  out->type = compares(op) ? kPlainBoolean : number_result_type(false, left->type, right->type);
  out->image = number_image(op, left, right);
  out->left = const_cast<ValueRecord*>(left);
  return true;
}

inline StatementNode* after_operator(StatementNode* x) { return x->next->next->next; }

// Runs n through its own kind's handler, as the run loop would.
[[gnu::noinline]] StatementNode* general(StatementNode* n);

// Works out target_is_left (below) the first time.
[[gnu::noinline]] void check_target(StatementNode* x, const StatementNode* assign);
// Whether the assignment after x stores into the variable that x reads
// (known once the assignment's form is).
inline bool target_is_left(StatementNode* x, const StatementNode* assign) {
  if (!(x->fused_flags & kTargetChecked)) check_target(x, assign);
  return x->fused_flags & kTargetIsLeft;
}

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
  return r.image == kTrue ? jump->next : node_a(jump);
}

// "left right operator" and "name = ?": the result goes into the variable's
// own record when it already holds a value of the result's type.
[[gnu::always_inline]] inline StatementNode* run_fused_number_assign(StatementNode* x) {
  StatementNode* assign = fused::after_operator(x);
  fused::NumberResult r;
  // The statement's form is known once it has run the general way.
  if (assign->assign.token != tok::kAssign || !fused::arguments_at_base() || !fused::number_result(x, &r))
    return fused::general(x);
  SymbolRecord* sym;
  ValueRecord* v;
  if (fused::target_is_left(x, assign)) {
    sym = r.left_symbol;
    v = r.left;
  } else {
    sym = symbol_find_cached(assign->assign.name, assign->symbol);
    if (!sym) return fused::general(x);
    v = sym->value;
  }
  if (!fused::in_place_variable(sym) || sym->type != r.type) return fused::general(x);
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
  if (!fused::in_place_variable(sym) || !fused::plain_value(sym->value)) return fused::general(n);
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

}  // namespace brenvox
