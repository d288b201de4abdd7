// Making and running expression plans (see expression_plans.h).
#include "engine/interp/expression_plans.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/base/names.h"
#include "engine/interp/arguments.h"
#include "engine/interp/declarations.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/interp.h"
#include "engine/interp/node_operands.h"
#include "engine/interp/operands.h"
#include "engine/interp/procedures.h"
#include "engine/interp/register_steps.h"
#include "engine/interp/typed_steps.h"
#include "engine/memory/memory.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "engine/values/calc_state.h"
#include "engine/values/litcalc.h"
#include "engine/values/number_ops.h"
#include "engine/values/text_append.h"
#include "engine/wire/opcodes.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

// A longer run keeps its first kMaxSteps nodes in the plan; deeper
// expressions than kMaxDepth end the run.
constexpr unsigned kMaxSteps = 32;
constexpr unsigned kMaxDepth = 16;
// A loop's body: at most this many planned statements and branches.
constexpr unsigned kMaxLoopSteps = 16;
// The index of a loop's head among the successors of its body.
constexpr std::uint8_t kLoopHeadIndex = kMaxLoopSteps;
// Statements between two tick reads in a loop of in-place steps: a round
// takes nanoseconds, so this many take microseconds, far less than the
// coarse tick's own lag.
constexpr unsigned kStatementsPerTick = 4096;

enum class StepKind : std::uint8_t { kLiteral, kVariable, kNumber, kAnd, kOr };

struct PlanStep {
  StepKind kind;
  NumberOp op;            // kNumber
  StatementNode* node;    // kLiteral, kVariable
};

// Who takes the results: the node after the steps as it is, or, with one
// result, a conditional jump or an assignment run in place; kStep: the plan
// of an assignment node itself, "name++" and "name--" run in place.
// kCall: a call of a DAL procedure that takes every result as an argument,
// entered with them as they are; kReturn: a RETURN of the one result, run
// at once, and the caller's assignment of it when one follows the call.
// kDeclare: the plan of a declaration statement itself, no steps.
enum class Taker : std::uint8_t { kPush, kBranch, kAssign, kStep, kCall, kReturn, kDeclare };

// The steps' shape when it is one that evaluate runs without a dispatch per
// step: one variable ("return n", "f(k)"), or a variable and a plain number
// literal under a number operator ("n < 2", "n - 1").
enum class Shape : std::uint8_t { kSteps, kVariable, kVariableLiteral };

}  // namespace

struct ExpressionPlan {
  Taker taker;
  std::uint8_t step_count;
  // "variable = variable + operand": when the operands are VARCHAR texts,
  // the operand may be appended to the variable's own record.
  bool may_append;
  bool has_operators;       // the steps compute, not only read
  // kReturn: the one step is an operator whose operands are the two values
  // on top of the argument stack (what calls left there).
  bool stack_operands;
  // The run loop leaves the results on the argument stack for the next
  // node unless the plan's taker takes them itself.
  bool leaves_operands;
  Shape shape;
  std::uint8_t loop_count;  // a loop head: the statements and branches of its body
  // kVariableLiteral: the literal's value, read once when the plan is made
  // (a literal's record never changes).
  ScalarArgument literal;
  StatementNode* after;     // the node after the steps
  // A loop head's body, loop[0] first; where each one goes on (by index,
  // kLoopHeadIndex for the head): a branch to loop_next[k][0] when true and
  // loop_next[k][1] when false, a statement to either.
  StatementNode* loop[kMaxLoopSteps];
  std::uint8_t loop_next[kMaxLoopSteps][2];
  PlanStep* steps() { return reinterpret_cast<PlanStep*>(this + 1); }
};
static_assert(sizeof(ExpressionPlan) % alignof(PlanStep) == 0);

namespace {

// A plain value that is not NULL; source is the operand node whose value it
// is, as the general path would push it, or null for a computed one.
struct Scalar {
  TypeWord type;
  std::uint64_t bits;
  const StatementNode* source;
};

bool scalar_type(TypeWord t) { return t == kPlainInteger || t == kPlainFloat || t == kPlainBoolean; }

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

// The record of an operand step, also kept in records[k] when records is
// given.
[[gnu::always_inline]] inline ValueRecord* step_record(PlanStep* step, PlanStep* first, ValueRecord** records) {
  ValueRecord* v = operand_record(*step);
  if (records) records[step - first] = v;
  return v;
}

// Computes the plan's steps onto stack; the depth reached, or -1 when an
// operand is not a plain scalar or an operator would not give a plain
// result without an error. Operand step k's record goes to records[k]
// when records is given (see run_loop).
[[gnu::always_inline]] inline int evaluate(ExpressionPlan* p, Scalar* stack, ValueRecord** records) {
  PlanStep* const first = p->steps();
  if (p->shape == Shape::kVariable) return read_record(step_record(first, first, records), first->node, stack) ? 1 : -1;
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
        if (!read_record(step_record(step, first, records), step->node, &stack[depth])) return -1;
        ++depth;
        break;
      }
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

// Pushes the results as the general path leaves them: an operand's own
// record (a variable's borrowed), a computed value in a new record.
void push_results(const Scalar* stack, int depth) {
  SessionRecord* s = current_session();
  for (int i = 0; i < depth; ++i) {
    const Scalar& r = stack[i];
    if (r.source && r.source->kind == node::kLiteral) {
      argument_push_on(s->arguments, value_a(r.source));
    } else if (r.source) {
      argument_push_borrowed(s->arguments, readable_symbol(const_cast<StatementNode*>(r.source))->value);
    } else {
      ValueRecord* v = value_new(r.type);
      if (v) set_number_result(v, r.type, 0, r.bits);
      argument_push_on(s->arguments, v);
    }
  }
}

// Runs n through its own kind's handler, as the run loop does.
[[gnu::noinline]] StatementNode* run_general(StatementNode* n) {
  engine().interp.node = n;
  engine().interp.line = n->line;
  // Statement nodes never see borrowed values (see arguments.h).
  if (n->kind == node::kStatement) argument_copy_borrowed(current_session()->arguments);
  return g_node_kinds[n->kind]();
}

[[gnu::always_inline]] inline bool arguments_at_base() {
  const ArgumentStack* st = current_session()->arguments;
  return !st || st->count == st->base;
}

// An assignment's token ("=", "++", "--"): the general path keeps it in
// the node the first time it runs; a plan reads it itself the first time
// it asks, so that a statement that runs only once (most of a program's top
// level) runs in place as well. 0 when the general path must read it.
[[gnu::noinline]] void read_assignment_head(StatementNode* n) {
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
bool append_in_place(ExpressionPlan* p, ValueRecord** target, const ValueRecord** right) {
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

// Enters the DAL procedure that call names with the results as its
// arguments, as the call node would after they were pushed; null when the
// call must run the general way (a built-in, no such procedure).
StatementNode* call_in_place(StatementNode* call, const Scalar* stack, int depth) {
  SymbolRecord* sym = symbol_find_cached(name_a(call), call->symbol);
  if (!is_dal_procedure(sym)) return nullptr;
  // The operands go into the parameters' slots as copies.
  ScalarArgument args[kMaxDepth];
  for (int i = 0; i < depth; ++i) args[i] = {stack[i].type, stack[i].bits};
  engine().interp.node = call;
  engine().interp.line = call->line;
  // The procedure may change any variable that a pending operand borrows.
  argument_copy_borrowed(current_session()->arguments);
  return enter_dal_procedure(sym, call, CallArguments{nullptr, args, static_cast<std::uint32_t>(depth)});
}

// "type name = result" of a planned declaration whose one value the result
// is: the local takes it as a plain scalar. Null when the declaration must
// find it on the argument stack.
StatementNode* declare_in_place(StatementNode* declaration, const Scalar& result) {
  ExpressionPlan* plan = declaration->plan;
  if (!plan || plan->taker != Taker::kDeclare || !arguments_at_base()) return nullptr;
  void* bytes = declaration_plan_bytes(plan);
  if (!declaration_takes_one_value(bytes)) return nullptr;
  return run_planned_declaration_of(declaration, bytes, ScalarArgument{result.type, result.bits});
}

inline StatementNode* branch_target(StatementNode* jump, bool truth) { return truth ? jump->next : node_a(jump); }

// The node a planned statement of a loop body continues at.
StatementNode* after_statement(StatementNode* n) {
  return n->plan->taker == Taker::kStep ? n->next : n->plan->after->next;
}

// --- making plans

bool expression_node(const StatementNode* n) {
  return n->kind == node::kLiteral || n->kind == node::kVariable || n->kind == node::kNameOrColumn ||
         n->kind == node::kBinary;
}

bool assign_node(const StatementNode* n) {
  return n && n->kind == node::kStatement && n->opcode == op::kAssign;
}

// The step of an operator word, false when plans leave it to the general
// path.
bool operator_step(OperatorWord op, PlanStep* out) {
  if (number_arithmetic(op) || number_division(op) || number_comparison(op)) {
    out->kind = StepKind::kNumber;
    out->op = decode_number_op(op);
    return true;
  }
  if (op_group(op) == kLogical && op_count(op) == 2 && (op_code(op) == 1 || op_code(op) == 2)) {
    out->kind = op_code(op) == 1 ? StepKind::kOr : StepKind::kAnd;
    return true;
  }
  return false;
}

std::uint32_t call_argument_count(const StatementNode* call) { return static_cast<std::uint32_t>(call->b & 0xFFFF); }

ExpressionPlan* new_plan(Taker taker, unsigned step_count) {
  const std::size_t size = sizeof(ExpressionPlan) + step_count * sizeof(PlanStep);
  auto* p = static_cast<ExpressionPlan*>(engine_calloc(1, size));
  if (p) {
    p->taker = taker;
    p->step_count = static_cast<std::uint8_t>(step_count);
  }
  return p;
}

// The plan of the run of expression nodes from first, or null when the run
// holds no operator; *after is the node after the run.
ExpressionPlan* plan_run(StatementNode* first, StatementNode** after) {
  PlanStep steps[kMaxSteps];
  unsigned count = 0, operators = 0;
  int depth = 0;
  StatementNode* n = first;
  for (; n && count < kMaxSteps && expression_node(n); n = n->next) {
    PlanStep& s = steps[count];
    s.node = n;
    if (n->kind == node::kBinary) {
      if (depth < 2 || !operator_step(static_cast<OperatorWord>(n->a), &s)) break;
      --depth;
      ++operators;
    } else {
      if (depth == static_cast<int>(kMaxDepth)) break;
      s.kind = n->kind == node::kLiteral ? StepKind::kLiteral : StepKind::kVariable;
      ++depth;
    }
    ++count;
  }
  *after = n;
  if (!n) return nullptr;
  Taker taker = Taker::kPush;
  if (depth == 1 && n->kind == node::kJumpUnlessTrue) taker = Taker::kBranch;
  else if (depth == 1 && assign_node(n)) taker = Taker::kAssign;
  else if (n->kind == node::kCall && static_cast<std::uint32_t>(depth) == call_argument_count(n)) taker = Taker::kCall;
  else if (depth == 1 && n->kind == node::kReturn) taker = Taker::kReturn;
  // A run without an operator costs the general path no more than a plan,
  // but "name = operand" may take part in a loop of in-place statements,
  // a call's arguments enter the call without the argument stack, and
  // "return operand" hands its value back without a record.
  if (!operators && !(taker == Taker::kAssign && count == 1) && taker != Taker::kCall && taker != Taker::kReturn)
    return nullptr;
  ExpressionPlan* p = new_plan(taker, count);
  if (!p) return nullptr;
  p->after = n;
  p->has_operators = operators != 0;
  p->leaves_operands = taker == Taker::kPush || taker == Taker::kCall || taker == Taker::kReturn;
  if (count == 1 && steps[0].kind == StepKind::kVariable) p->shape = Shape::kVariable;
  if (count == 3 && steps[0].kind == StepKind::kVariable && steps[1].kind == StepKind::kLiteral &&
      steps[2].kind == StepKind::kNumber) {
    const ValueRecord* literal = value_a(steps[1].node);
    if (literal && !literal->null && plain_number_type(literal->type)) {
      p->shape = Shape::kVariableLiteral;
      p->literal = ScalarArgument{literal->type, number_bits(literal)};
    }
  }
  p->may_append = taker == Taker::kAssign && count == 3 && steps[0].kind == StepKind::kVariable &&
                  steps[1].kind != StepKind::kNumber && steps[2].kind == StepKind::kNumber &&
                  steps[2].op == NumberOp::kAdd;
  std::memcpy(p->steps(), steps, count * sizeof(PlanStep));
  return p;
}

// The chain of jumps from n ends here (a loop of jumps ends nowhere).
StatementNode* follow_jumps(StatementNode* n) {
  for (unsigned k = 0; n && n->kind == node::kJump; ++k) {
    if (k == kMaxLoopSteps) return nullptr;
    n = node_a(n);
  }
  return n;
}

bool in_place_statement(const StatementNode* n) {
  return n && n->plan && (n->plan->taker == Taker::kStep || n->plan->taker == Taker::kAssign);
}

bool branch_statement(const StatementNode* n) { return n && n->plan && n->plan->taker == Taker::kBranch; }

// Records the loop that the branch plan of x heads: every node reachable
// from the branch's true side before coming back to x must be an in-place
// statement, a planned branch or a jump; any other node, or a way out of
// the loop but x's false side, leaves the loop to the general path.
void plan_loop(StatementNode* x) {
  ExpressionPlan* p = x->plan;
  StatementNode* loop[kMaxLoopSteps];
  std::uint8_t next[kMaxLoopSteps][2];
  unsigned count = 0;
  // The index of n in the body, added when new; -1 when n cannot be in it.
  auto index_of = [&](StatementNode* n) -> int {
    if (n == x) return kLoopHeadIndex;
    for (unsigned k = 0; k < count; ++k)
      if (loop[k] == n) return static_cast<int>(k);
    if (count == kMaxLoopSteps || !(in_place_statement(n) || branch_statement(n))) return -1;
    loop[count] = n;
    return static_cast<int>(count++);
  };
  if (index_of(follow_jumps(branch_target(p->after, true))) != 0) return;
  for (unsigned k = 0; k < count; ++k) {
    StatementNode* n = loop[k];
    const bool branch = branch_statement(n);
    const int on_true = index_of(follow_jumps(branch ? branch_target(n->plan->after, true) : after_statement(n)));
    const int on_false = branch ? index_of(follow_jumps(branch_target(n->plan->after, false))) : on_true;
    if (on_true < 0 || on_false < 0) return;
    next[k][0] = static_cast<std::uint8_t>(on_true);
    next[k][1] = static_cast<std::uint8_t>(on_false);
  }
  std::memcpy(p->loop, loop, count * sizeof loop[0]);
  std::memcpy(p->loop_next, next, count * sizeof next[0]);
  p->loop_count = static_cast<std::uint8_t>(count);
}

}  // namespace

namespace {

// An operator node right before a RETURN, which no run of expression nodes
// starts with (its operands were pushed before it): the plan that runs it
// over the two values on top of the argument stack.
void plan_stack_return(StatementNode* n) {
  PlanStep step{};
  if (n->kind != node::kBinary || !n->next || n->next->kind != node::kReturn ||
      !operator_step(static_cast<OperatorWord>(n->a), &step) || step.kind != StepKind::kNumber)
    return;
  n->plan = new_plan(Taker::kReturn, 1);
  if (!n->plan) return;
  n->plan->leaves_operands = true;
  n->plan->after = n->next;
  n->plan->has_operators = true;
  n->plan->stack_operands = true;
  n->plan->steps()[0] = step;
}

}  // namespace

// BRENVOX_EXPRESSION_PLANS=off (or 0, no) leaves every node to its own
// handler, so that what the plans give can be checked against the nodes
// run one by one. Read at every compilation, so a test may change it.
bool expression_plans_enabled() {
  const char* setting = std::getenv("BRENVOX_EXPRESSION_PLANS");
  if (!setting) return true;
  const std::string_view s(setting);
  return !(s == "off" || s == "0" || s == "no" || s == "OFF");
}

ExpressionPlan* new_declaration_plan(std::size_t bytes) {
  auto* p = static_cast<ExpressionPlan*>(engine_calloc(1, sizeof(ExpressionPlan) + bytes));
  if (p) p->taker = Taker::kDeclare;
  return p;
}

void* declaration_plan_bytes(ExpressionPlan* plan) { return plan->steps(); }

void plan_expressions(StatementNode* first) {
  if (!expression_plans_enabled()) return;
  for (StatementNode* n = first; n;) {
    if (assign_node(n)) {
      n->plan = new_plan(Taker::kStep, 0);
      n = n->next;
      continue;
    }
    if (!expression_node(n)) {
      n = n->next;
      continue;
    }
    StatementNode* after = nullptr;
    n->plan = plan_run(n, &after);
    // A run that cannot start here may start at the next node ("f(x) + 1"
    // starts with an operator that needs a value from before the run).
    n = n->plan ? after : n->next;
  }
  for (StatementNode* n = first; n; n = n->next)
    if (n->plan && n->plan->taker == Taker::kBranch) plan_loop(n);
    else if (!n->plan) plan_stack_return(n);
}

namespace {

// Inline in run_plan: a statement of a call's body costs no call of its own.
[[gnu::always_inline]] inline StatementNode* run_once(StatementNode* n) {
  ExpressionPlan* p = n->plan;
  if (p->taker == Taker::kStep) {
    if (StatementNode* next = step_in_place(n)) return next;
    return assign_stacked(n) ? n->next : run_general(n);
  }
  if (p->taker == Taker::kDeclare) return run_planned_declaration(n, declaration_plan_bytes(p));
  Scalar stack[kMaxDepth];
  const int depth = evaluate(p, stack, nullptr);
  // These plans leave at least one result; anything else runs the general way.
  if (depth <= 0) {
    ValueRecord* target;
    const ValueRecord* right;
    return append_in_place(p, &target, &right) ? p->after->next : run_general(n);
  }
  // The general operators leave no conversion code behind.
  clear_last_conversion_code();
  if (p->taker == Taker::kBranch && stack[0].type == kPlainBoolean) return branch_target(p->after, stack[0].bits == kTrue);
  if (p->taker == Taker::kAssign)
    if (StatementNode* next = assign_in_place(p->after, stack[0])) return next;
  if (depth == 1)
    if (StatementNode* next = declare_in_place(p->after, stack[0])) return next;
  push_results(stack, depth);
  return p->after;
}

// The arguments of a call and the call: a DAL procedure is entered with
// them, anything else finds them on the stack.
[[gnu::always_inline]] inline StatementNode* run_call(StatementNode* n, PlanOutcome* outcome) {
  ExpressionPlan* p = n->plan;
  Scalar stack[kMaxDepth];
  const int depth = evaluate(p, stack, nullptr);
  if (depth < 0) return run_general(n);
  // The general operators leave no conversion code behind.
  if (p->has_operators) clear_last_conversion_code();
  if (StatementNode* body = call_in_place(p->after, stack, depth)) {
    outcome->operand = false;
    return body;
  }
  push_results(stack, depth);
  return p->after;
}

// "return value" of the procedure's own return type: no conversion, so the
// frame is left at once and the caller's assignment, when the call's next
// node is one that stores in place, takes the value without a record;
// otherwise the value waits in a new record, as RETURN leaves it.
[[gnu::always_inline]] inline StatementNode* return_plainly(const Scalar& result) {
  // The assignment (or the value's conversion) leaves no conversion code.
  clear_last_conversion_code();
  StatementNode* back = leave_procedure_frame();
  if (!back || engine().interp.stop) return back;
  if (back->plan && back->plan->taker == Taker::kStep)
    if (StatementNode* next = assign_in_place(back, result)) return next;
  argument_push_number(current_session()->arguments, ScalarArgument{result.type, result.bits});
  return back;
}

// RETURN (ret) of the results and, when the call's next node assigns the
// value, the assignment: the caller's variable takes the value, in place
// when it can.
[[gnu::always_inline]] inline StatementNode* return_results(StatementNode* ret, const Scalar* stack, int depth,
                                                            PlanOutcome* outcome) {
  engine().interp.node = ret;
  engine().interp.line = ret->line;
  outcome->operand = false;
  if (depth == 1 && returning_procedure(stack[0].type)) return return_plainly(stack[0]);
  push_results(stack, depth);
  argument_copy_borrowed(current_session()->arguments);
  StatementNode* back = node_return();
  if (!back || engine().interp.stop || !back->plan || back->plan->taker != Taker::kStep) return back;
  return assign_stacked(back) ? back->next : back;
}

[[gnu::always_inline]] inline StatementNode* run_stack_return(StatementNode* n, PlanOutcome* outcome);

// "return value" (see return_results).
[[gnu::always_inline]] inline StatementNode* run_return(StatementNode* n, PlanOutcome* outcome) {
  ExpressionPlan* p = n->plan;
  if (p->stack_operands) return run_stack_return(n, outcome);
  Scalar stack[kMaxDepth];
  const int depth = evaluate(p, stack, nullptr);
  if (depth < 0 || !arguments_at_base()) return run_general(n);
  if (p->has_operators) clear_last_conversion_code();
  return return_results(p->after, stack, depth, outcome);
}

// A value on the argument stack that the operator may read and then free:
// a number slot of a plain number, or an owned record of one, not NULL (a
// borrowed slot is tagged, a lent or constant record shared). Its type and
// bits go to out.
[[gnu::always_inline]] inline bool stack_number(const ArgumentStack* st, std::uint32_t i, ScalarArgument* out) {
  const ValueRecord* v = st->slots[i];
  if (is_number_slot(v)) {
    *out = st->numbers[i];
    return plain_number_type(out->type);
  }
  if (!v || (reinterpret_cast<std::uintptr_t>(v) & kArgumentBorrowedBit) || v->shared() || v->external || v->null ||
      !plain_number_type(v->type))
    return false;
  *out = ScalarArgument{v->type, number_bits(v)};
  return true;
}

// Empties a slot that stack_number accepted.
[[gnu::always_inline]] inline void drop_stack_number(ValueRecord*& slot) {
  if (!is_number_slot(slot)) value_free(slot);
  slot = nullptr;
}

// "return f(a) + g(b)": the operator over the two results the calls left on
// the stack, and the RETURN of its result, as the general nodes would run
// them; anything else (another operand, an error to raise) runs them the
// general way.
[[gnu::always_inline]] inline StatementNode* run_stack_return(StatementNode* n, PlanOutcome* outcome) {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count != st->base + 2) return run_general(n);
  ScalarArgument l, r;
  const NumberOp op = n->plan->steps()[0].op;
  if (!stack_number(st, st->count - 2, &l) || !stack_number(st, st->count - 1, &r) ||
      !number_op_defined(op, l.type, r.type, r.bits))
    return run_general(n);
  Scalar result;
  result.bits = number_image_of(op, l.type, l.bits, r.type, r.bits);
  result.type = number_result_type(compares(op), l.type, r.type);
  result.source = nullptr;
  drop_stack_number(st->slots[st->count - 2]);
  drop_stack_number(st->slots[st->count - 1]);
  st->count -= 2;
  if (st->count == 0) {
    st->base = 0;
    st->borrowed_from = kArgumentNoneBorrowed;
  }
  clear_last_conversion_code();
  return return_results(n->plan->after, &result, 1, outcome);
}

}  // namespace

// A loop of in-place statements changes nothing but the bytes of records
// it reads and writes, each keeping its type: once a statement or branch
// has looked up its records, its later rounds run as register steps
// (register_steps.h) over them.
namespace {

static_assert(kMaxSteps <= kMaxTypedSteps && kMaxDepth <= kMaxTypedDepth);

// What the first round of a loop's statement or branch found.
struct LoopStatement {
  ValueRecord* target;  // the record the statement writes
  int delta;            // "name++" and "name--"
  // "name = name + text": right appended to target.
  bool appends;
  const ValueRecord* right;
  // Any other statement or branch: its steps.
  Taker taker;
  std::uint8_t typed_count;
  TypedStep typed[kMaxTypedSteps];
};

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

// What a round of a loop's statement or branch answers: a branch its
// truth, a statement kRan; kGeneral when the node must run the general way.
constexpr int kGeneral = -1;
constexpr int kRan = 1;

// The first round of a statement or branch: looks up its records, makes
// its typed steps and runs it in place.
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

// The register steps of a loop: one region of steps per statement of its
// body (by index), the head's at kLoopHeadIndex, then one that leaves it.
constexpr unsigned kExitRegion = kLoopHeadIndex + 1;
constexpr unsigned kLoopRegions = kExitRegion + 1;

struct RegisterLoop {
  RegisterStep steps[kLoopRegions][kMaxRegisterSteps];
  // One statement's temporaries at a time: statements share no values.
  std::uint64_t temporaries[kMaxRegisterSteps];
  StatementNode* nodes[kLoopRegions];  // each region's statement; the exit's next node
  std::uint8_t next[kLoopRegions][2];  // where a region goes on: true, false
};

// The region that step s is in.
unsigned region_of(const RegisterLoop& loop, const RegisterStep* s) {
  return static_cast<unsigned>((s - &loop.steps[0][0]) / kMaxRegisterSteps);
}

// Writes the register steps of the statement that region r holds, whose
// first round l describes. The step that computes a statement's value ends
// it where it can (its operator form goes on to the next statement, a
// comparison branches itself), so that most statements take one step.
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

// Runs the loop that x heads as register steps: its body's statements and
// branches each look their records up the first time they run (their
// region holds kCompile until then); the head runs as a branch like the
// others. A step that cannot run in place sends its statement the general
// way.
// A loop's head that must run the general way: out of line, so that the
// loop's switch keeps its registers.
[[gnu::noinline]] StatementNode* run_head_once(StatementNode* x) { return run_once(x); }

StatementNode* run_loop(StatementNode* x, std::uint32_t last_tick, bool* time_up) {
  ExpressionPlan* p = x->plan;
  // The first round looks everything up.
  LoopStatement first;
  const int truth = first_round(x, &first);
  if (truth == kGeneral) return run_head_once(x);
  clear_last_conversion_code();
  if (!truth) return branch_target(p->after, false);
  RegisterLoop loop;
  for (unsigned k = 0; k < p->loop_count; ++k) {
    loop.steps[k][0].code = RegisterCode::kCompile;
    loop.nodes[k] = p->loop[k];
    loop.next[k][0] = p->loop_next[k][0];
    loop.next[k][1] = p->loop_next[k][1];
  }
  loop.nodes[kLoopHeadIndex] = x;
  loop.next[kLoopHeadIndex][0] = 0;
  loop.next[kLoopHeadIndex][1] = kExitRegion;
  // The head's steps are made at its next round, so that a loop whose body
  // cannot run in place costs no more than its head's first round.
  loop.steps[kLoopHeadIndex][0].code = RegisterCode::kCompile;
  loop.steps[kExitRegion][0].code = RegisterCode::kExit;
  loop.nodes[kExitRegion] = branch_target(p->after, false);
  // A statement that must run the general way: the head runs at once,
  // another as the run loop's next node.
  auto general = [&](const RegisterStep* s) {
    const unsigned r = region_of(loop, s);
    return r == kLoopHeadIndex ? run_head_once(x) : loop.nodes[r];
  };
  unsigned left = kStatementsPerTick;
  // Goes on to the statement at step to, reading the tick every
  // kStatementsPerTick statements.
#define BRENVOX_NEXT_STATEMENT(to_step)                           \
  {                                                               \
    RegisterStep* const to = (to_step);                           \
    if (--left == 0) {                                            \
      if (tick_reached(clock_tick_coarse(), last_tick)) {         \
        *time_up = true;                                          \
        return loop.nodes[region_of(loop, to)];                   \
      }                                                           \
      left = kStatementsPerTick;                                  \
    }                                                             \
    s = to;                                                       \
    continue;                                                     \
  }
#define BRENVOX_GENERAL_PATH return general(s)
  for (RegisterStep* s = loop.steps[0];;) {
    switch (static_cast<unsigned>(s->code)) {
      case static_cast<unsigned>(RegisterCode::kCompile): {
        const unsigned r = region_of(loop, s);
        LoopStatement l;
        const int outcome = first_round(loop.nodes[r], &l);
        if (outcome == kGeneral) return loop.nodes[r];
        compile_region(loop, r, l);
        BRENVOX_NEXT_STATEMENT(loop.steps[loop.next[r][outcome ? 0 : 1]]);
      }
      case static_cast<unsigned>(RegisterCode::kExit): return loop.nodes[kExitRegion];
      case static_cast<unsigned>(RegisterCode::kNext): BRENVOX_NEXT_STATEMENT(s->next);
      case static_cast<unsigned>(RegisterCode::kBranch):
        BRENVOX_NEXT_STATEMENT(slot_load(s->left) == kTrue ? s->on_true : s->next);
      case static_cast<unsigned>(RegisterCode::kCopy): slot_store(s->out, slot_load(s->left)); ++s; continue;
      case static_cast<unsigned>(RegisterCode::kCopyBoolean):
        slot_store(s->out, *static_cast<const std::uint8_t*>(s->left));
        ++s;
        continue;
      case static_cast<unsigned>(RegisterCode::kStepInteger): {
        std::uint32_t x32;
        __builtin_memcpy(&x32, s->out, 4);
        x32 += static_cast<std::uint32_t>(s->delta);
        __builtin_memcpy(s->out, &x32, 4);
        BRENVOX_NEXT_STATEMENT(s->next);
      }
      case static_cast<unsigned>(RegisterCode::kStepFloat): {
        double d;
        __builtin_memcpy(&d, s->out, 8);
        d += s->delta;
        __builtin_memcpy(s->out, &d, 8);
        BRENVOX_NEXT_STATEMENT(s->next);
      }
      case static_cast<unsigned>(RegisterCode::kAppend):
        if (!text_append_in_place(s->target, s->appended)) BRENVOX_GENERAL_PATH;
        BRENVOX_NEXT_STATEMENT(s->next);
      case static_cast<unsigned>(RegisterCode::kAnd):
        slot_store(s->out, kTruthAnd[slot_load(s->left) & 3][slot_load(s->right) & 3]);
        ++s;
        continue;
      case static_cast<unsigned>(RegisterCode::kOr):
        slot_store(s->out, kTruthOr[slot_load(s->left) & 3][slot_load(s->right) & 3]);
        ++s;
        continue;
      BRENVOX_REGISTER_OPERATOR_CASES
      default: __builtin_unreachable();
    }
  }
#undef BRENVOX_NEXT_STATEMENT
#undef BRENVOX_GENERAL_PATH
}

}  // namespace

StatementNode* run_plan(StatementNode* n, std::uint32_t last_tick, PlanOutcome* outcome) {
  for (;;) {
    ExpressionPlan* p = n->plan;
    if (p->loop_count) return run_loop(n, last_tick, &outcome->time_up);
    outcome->operand = p->leaves_operands;
    StatementNode* next;
    switch (p->taker) {
      case Taker::kCall: next = run_call(n, outcome); break;
      case Taker::kReturn: next = run_return(n, outcome); break;
      default: next = run_once(n); break;
    }
    // The next statement runs here as the run loop would run it (one jump
    // taken, one cheap statement counted), while another is left before
    // the loop must read the tick; the last one is the loop's to count.
    if (outcome->operand || engine().interp.stop || !next || outcome->cheap_left <= 1) return next;
    StatementNode* const to = next->kind == node::kJump ? node_a(next) : next;
    if (!to || !to->plan) return next;
    --outcome->cheap_left;
    n = to;
  }
}

}  // namespace brenvox
