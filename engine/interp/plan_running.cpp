// Running expression plans (see expression_plans.h): one planned statement
// after another while the run loop's count of cheap statements allows,
// calls entered and returns left with their values as plain scalars, and
// loops of in-place statements as register steps (loop_regions.h).
#include "engine/interp/expression_plans.h"

#include "engine/builtins/text_functions.h"
#include "engine/interp/arguments.h"
#include "engine/interp/declarations.h"
#include "engine/interp/dispatch.h"
#include "engine/interp/expression_plan_record.h"
#include "engine/interp/in_place_statements.h"
#include "engine/interp/interp.h"
#include "engine/interp/loop_regions.h"
#include "engine/interp/node_operands.h"
#include "engine/interp/plan_evaluation.h"
#include "engine/interp/procedures.h"
#include "engine/interp/register_steps.h"
#include "engine/interp/scaled_assignments.h"
#include "engine/session/session.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/format_params.h"
#include "engine/values/calc_state.h"
#include "engine/values/number_ops.h"
#include "engine/values/text_append.h"
#include "platform/clock/clock.h"

namespace brenvox {

using namespace plan;

namespace {

// Statements between two tick reads in a loop of in-place steps: a round
// takes nanoseconds, so this many take microseconds, far less than the
// coarse tick's own lag.
constexpr unsigned kStatementsPerTick = 4096;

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

// The symbol is the system's built-in fn.
bool system_builtin(const SymbolRecord* sym, BuiltinFn fn) {
  return sym && sym->kind >= kSymProcedure && (sym->kind & kSymSystem) &&
         sym->handler == reinterpret_cast<void*>(fn);
}

// The variable that "name = $substr(...)" assigns when it is a VARCHAR of
// undeclared length, writable without a hook, and bytes convert to text
// as they are (not as hex): the assignment would convert the part to the
// VARCHAR of the same bytes, which the call can make at once. Null
// otherwise.
SymbolRecord* varchar_taker(StatementNode* assign) {
  if (!assign || !assign->plan || assign->plan->taker != Taker::kStep || assignment_token(assign) != tok::kAssign ||
      !arguments_at_base() || running_format().binary_as_hex)
    return nullptr;
  SymbolRecord* sym = symbol_find_cached(assign->assign_name, assign->symbol);
  if (!sym || (sym->kind & (kSymWritable | kSymCursor)) != kSymWritable ||
      ((sym->kind & kSymSystem) && sym->assign_hook) || type_storage(sym->type) != SC_VARCHAR ||
      type_length(sym->type) != 0)
    return nullptr;
  return sym;
}

// "$substr(text, n [, m])" over a text and plain integers: the part is
// made from the text's own record and pushed as the call's result, as the
// call node would push it, or, when an assignment to a VARCHAR variable
// takes it, made as that VARCHAR and assigned. The node to go on at, or
// null, with nothing done, when the call must run the general way.
StatementNode* substr_in_place(StatementNode* call, const Scalar* stack, int depth) {
  if (depth < 2 || depth > 3) return nullptr;
  for (int i = 1; i < depth; ++i)
    if (stack[i].type != kPlainInteger) return nullptr;
  const ValueRecord* text = source_record(stack[0]);
  if (!text || !substr_text_in_place(text) || !system_builtin(symbol_find_cached(name_a(call), call->symbol), builtin_substr))
    return nullptr;
  engine().interp.node = call;
  engine().interp.line = call->line;
  const std::int32_t n = integer_of_bits(stack[1].bits);
  const std::int32_t m = depth == 3 ? integer_of_bits(stack[2].bits) : 0;
  if (SymbolRecord* taker = varchar_taker(call->next)) {
    ValueRecord* part = substr_of_text(text, n, depth == 3, m, true);
    if (!part) {
      // Out of memory, raised: the assignment finds no value, as after the call node.
      argument_push_on(current_session()->arguments, nullptr);
      return call->next;
    }
    value_release(taker->value);
    taker->value = part;
    clear_last_conversion_code();
    return call->next->next;
  }
  argument_push_on(current_session()->arguments, substr_of_text(text, n, depth == 3, m, false));
  return call->next;
}

// Enters the DAL procedure that call names with the results as its
// arguments, as the call node would after they were pushed; null when the
// call must run the general way (a built-in, no such procedure).
[[gnu::always_inline]] inline StatementNode* call_in_place(StatementNode* call, const Scalar* stack, int depth) {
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

// As call_in_place for results of which some are values read in place
// (texts, NULLs): a kept frame of the procedure takes copies of them in
// its parameters' slots. Null when the call must run the general way.
StatementNode* call_in_place_values(StatementNode* call, const Scalar* stack, int depth) {
  SymbolRecord* sym = symbol_find_cached(name_a(call), call->symbol);
  if (!is_dal_procedure(sym) || !sym->kept_frames) return nullptr;
  engine().interp.node = call;
  engine().interp.line = call->line;
  // The procedure may change any variable that a pending operand borrows.
  argument_copy_borrowed(current_session()->arguments);
  return enter_dal_procedure_kept(sym, call, static_cast<std::uint32_t>(depth),
                                  [stack](std::uint32_t i, ValueRecord* slot) {
                                    const Scalar& a = stack[i];
                                    if (a.type == kRecordOperand)
                                      return copy_inline_argument(slot, reinterpret_cast<const ValueRecord*>(a.bits));
                                    set_number_result(slot, a.type, 0, a.bits);
                                    return true;
                                  });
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

[[gnu::always_inline]] inline bool stack_number(const ArgumentStack* st, std::uint32_t i, ScalarArgument* out);
[[gnu::always_inline]] inline void drop_stack_number(ValueRecord*& slot);

// The operator of the node over the number below the top of the stack and
// right, that one taken off; false, the stack untouched, when the general
// way must run it. What the top holds is the caller's to take off.
[[gnu::always_inline]] inline bool pop_operation_with(StatementNode* n, std::uint32_t left_at, const ScalarArgument& r,
                                                     Scalar* result) {
  ArgumentStack* st = current_session()->arguments;
  ScalarArgument l;
  const NumberOp op = n->plan->steps()[0].op;
  if (!stack_number(st, left_at, &l) || !number_op_defined(op, l.type, r.type, r.bits)) return false;
  result->bits = number_image_of(op, l.type, l.bits, r.type, r.bits);
  result->type = number_result_type(compares(op), l.type, r.type);
  result->source = nullptr;
  drop_stack_number(st->slots[left_at]);
  st->count = left_at;
  if (st->count == 0) {
    st->base = 0;
    st->borrowed_from = kArgumentNoneBorrowed;
  }
  clear_last_conversion_code();
  return true;
}

// The operator of the node over the two numbers on top of the stack, both
// taken off; false, the stack untouched, when the general way must run it.
[[gnu::always_inline]] inline bool pop_stack_operation(StatementNode* n, Scalar* result) {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count != st->base + 2) return false;
  ScalarArgument r;
  if (!stack_number(st, st->count - 1, &r) || !pop_operation_with(n, st->count - 2, r, result)) return false;
  // The right one was a number slot or a record of its own (stack_number).
  drop_stack_number(st->slots[st->count + 1]);
  return true;
}

// The operator of the node over the one number on the stack above its base
// and right, a value just returned that was never pushed: as if it had
// been pushed and pop_stack_operation had run.
[[gnu::always_inline]] inline bool pop_returned_operation(StatementNode* n, const Scalar& right, Scalar* result) {
  ArgumentStack* st = current_session()->arguments;
  if (!st || st->count != st->base + 1) return false;
  return pop_operation_with(n, st->count - 1, ScalarArgument{right.type, right.bits}, result);
}

// "name = a + f(b)": the operator over the two values that were pushed and
// that the call left on the stack, and its result assigned in place when it
// can, else left on the stack for the assignment; anything else (another
// operand, an error to raise) runs the operator the general way.
[[gnu::noinline]] StatementNode* run_stack_assign(StatementNode* n, PlanOutcome* outcome) {
  Scalar result;
  if (!pop_stack_operation(n, &result)) return run_general(n);
  if (StatementNode* next = assign_in_place(n->plan->after, result)) {
    // The statement is done: what follows it (often a loop's jump) may
    // run at once.
    outcome->operand = false;
    return next;
  }
  argument_push_number(current_session()->arguments, ScalarArgument{result.type, result.bits});
  return n->plan->after;
}

// Inline in run_plan: a statement of a call's body costs no call of its own.
[[gnu::always_inline]] inline StatementNode* run_once(StatementNode* n, PlanOutcome* outcome) {
  ExpressionPlan* p = n->plan;
  if (p->stack_operands) return run_stack_assign(n, outcome);
  if (p->taker == Taker::kStep) {
    if (StatementNode* next = step_in_place(n)) return next;
    return assign_stacked(n) ? n->next : run_general(n);
  }
  if (p->taker == Taker::kDeclare) return run_planned_declaration(n, declaration_plan_bytes(p));
  Scalar stack[kMaxDepth];
  const int depth = evaluate(p, stack, nullptr);
  // These plans leave at least one result; anything else runs the general way.
  if (depth <= 0) {
    if (StatementNode* next = run_scaled(p)) return next;
    ValueRecord* target;
    const ValueRecord* right;
    return append_in_place(p, &target, &right) ? p->after->next : run_general(n);
  }
  // The general operators leave no conversion code behind.
  clear_last_conversion_code();
  if (p->taker == Taker::kBranch && stack[0].type == kPlainBoolean) return branch_target(p->after, stack[0].bits == kTrue);
  if (p->taker == Taker::kAssign) {
    if (StatementNode* next = assign_in_place(p->after, stack[0])) return next;
    // An integer for a DECIMAL or MONEY variable.
    if (StatementNode* next = run_scaled(p)) return next;
  }
  if (depth == 1)
    if (StatementNode* next = declare_in_place(p->after, stack[0])) return next;
  push_results(stack, depth);
  return p->after;
}

// Some of the count results is a record read in place (a text, a NULL).
[[gnu::always_inline]] inline bool any_record(const Scalar* results, int count) {
  for (int i = 0; i < count; ++i)
    if (results[i].type == kRecordOperand) return true;
  return false;
}

// run_call for the results that are not all plain arguments: results
// before the arguments (pushed first, as numbers, which is what the
// general path's copies of them before the call come to) or arguments
// read in place (texts, NULLs), which a kept frame takes copies of;
// $substr of a text runs in place. Out of line: the plain call is the
// common one.
[[gnu::noinline]] StatementNode* run_call_with_values(ExpressionPlan* p, Scalar* all, int results,
                                                      PlanOutcome* outcome) {
  const int lead = results - static_cast<int>(p->after->b & 0xFFFF);
  if (any_record(all, lead)) {
    push_results(all, results);
    return p->after;
  }
  for (int i = 0; i < lead; ++i)
    argument_push_number(current_session()->arguments, ScalarArgument{all[i].type, all[i].bits});
  const Scalar* stack = all + lead;
  const int depth = results - lead;
  if (!any_record(stack, depth)) {
    if (StatementNode* body = call_in_place(p->after, stack, depth)) {
      outcome->operand = false;
      return body;
    }
  } else if (StatementNode* body = call_in_place_values(p->after, stack, depth)) {
    outcome->operand = false;
    return body;
  } else if (StatementNode* next = substr_in_place(p->after, stack, depth)) {
    // The part waits on the stack for the node after the call, or the
    // assignment after it took it.
    outcome->operand = next == p->after->next;
    return next;
  }
  push_results(stack, depth);
  return p->after;
}

// The arguments of a call and the call: a DAL procedure is entered with
// them, anything else finds them on the stack (see run_call_with_values
// for texts and results before the arguments).
[[gnu::always_inline]] inline StatementNode* run_call(StatementNode* n, PlanOutcome* outcome) {
  ExpressionPlan* p = n->plan;
  Scalar stack[kMaxDepth];
  const int depth = evaluate(p, stack, nullptr, true);
  if (depth < 0) return run_general(n);
  // The general operators leave no conversion code behind.
  if (p->has_operators) clear_last_conversion_code();
  if (static_cast<std::uint32_t>(depth) != (p->after->b & 0xFFFF) || any_record(stack, depth))
    return run_call_with_values(p, stack, depth, outcome);
  if (StatementNode* body = call_in_place(p->after, stack, depth)) {
    outcome->operand = false;
    return body;
  }
  push_results(stack, depth);
  return p->after;
}

// The operator after a call ("k + f(x)") over the value pushed before the
// call and the value the call has just returned, never pushed, and the
// node after the operator: an assignment stores the result in place when
// it can, a RETURN of the procedure's own return type leaves its frame and
// goes on the same way at its caller's node. Whatever the general way must
// take finds its value on the stack, as if pushed by the call.
[[gnu::noinline, gnu::flatten]] StatementNode* return_into_operator(StatementNode* back, Scalar result, PlanOutcome* outcome) {
  for (;;) {
    const ExpressionPlan* p = back->plan;
    if (p && p->taker == Taker::kStep) {
      if (StatementNode* next = assign_in_place(back, result)) return next;
    } else if (p && p->stack_operands && pop_returned_operation(back, result, &result)) {
      // The operator's result waits for the node after it unless that
      // takes it here.
      back = p->after;
      outcome->operand = true;
      if (p->taker == Taker::kAssign) {
        if (StatementNode* next = assign_in_place(back, result)) {
          outcome->operand = false;
          return next;
        }
      } else {
        engine().interp.node = back;
        engine().interp.line = back->line;
        if (returning_procedure(result.type)) {
          outcome->operand = false;
          clear_last_conversion_code();
          back = leave_procedure_frame();
          if (!back || engine().interp.stop) return back;
          continue;
        }
      }
    }
    argument_push_number(current_session()->arguments, ScalarArgument{result.type, result.bits});
    return back;
  }
}

// "return value" of the procedure's own return type: no conversion, so the
// frame is left at once and the caller's node after the call takes the
// value without a record when it can: an assignment that stores in place,
// or an operator (return_into_operator). Otherwise the value waits on the
// stack in a number slot, as RETURN leaves it.
[[gnu::always_inline]] inline StatementNode* return_plainly(const Scalar& result, PlanOutcome* outcome) {
  // The assignment (or the value's conversion) leaves no conversion code.
  clear_last_conversion_code();
  StatementNode* back = leave_procedure_frame();
  if (!back || engine().interp.stop) return back;
  if (back->plan) {
    if (back->plan->taker == Taker::kStep) {
      if (StatementNode* next = assign_in_place(back, result)) return next;
    } else if (back->plan->stack_operands) {
      return return_into_operator(back, result, outcome);
    }
  }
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
  if (depth == 1 && returning_procedure(stack[0].type)) return return_plainly(stack[0], outcome);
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
  Scalar result;
  if (!pop_stack_operation(n, &result)) return run_general(n);
  return return_results(n->plan->after, &result, 1, outcome);
}

// A loop's head that must run the general way: out of line, so that the
// loop's switch keeps its registers.
[[gnu::noinline]] StatementNode* run_head_once(StatementNode* x) {
  PlanOutcome outcome{};
  return run_once(x, &outcome);
}

// Runs the loop that x heads as register steps (loop_regions.h): its
// body's statements and branches each look their records up the first time
// they run (their region holds kCompile until then); the head runs as a
// branch like the others. A step that cannot run in place sends its
// statement the general way.
StatementNode* run_loop(StatementNode* x, std::uint32_t last_tick, bool* time_up) {
  ExpressionPlan* p = x->plan;
  // The first round looks everything up.
  LoopStatement first;
  const int truth = first_round(x, &first);
  if (truth == kGeneral) return run_head_once(x);
  clear_last_conversion_code();
  if (!truth) return branch_target(p->after, false);
  RegisterLoop loop;
  loop.memo_count = 0;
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
    flush_scaled_memos(loop);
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
        flush_scaled_memos(loop);                                 \
        return loop.nodes[region_of(loop, to)];                   \
      }                                                           \
      left = kStatementsPerTick;                                  \
    }                                                             \
    s = to;                                                       \
    continue;                                                     \
  }
#define BRENVOX_GENERAL_PATH return general(s)
#define BRENVOX_SCALED_OPERATOR(code, op)                                                              \
  case static_cast<unsigned>(RegisterCode::code): {                                                   \
    std::int64_t v;                                                                                   \
    if (!scaled_compute(NumberOp::op, s->shift[0], s->shift[1], scaled_limit(s->width),               \
                        static_cast<std::int64_t>(slot_load(s->left)),                                \
                        static_cast<std::int64_t>(slot_load(s->right)), &v))                          \
      BRENVOX_GENERAL_PATH;                                                                           \
    slot_store(s->out, static_cast<std::uint64_t>(v));                                                \
    ++s;                                                                                              \
    continue;                                                                                         \
  }
#define BRENVOX_SCALED_INTEGER_OPERATOR(code, op)                                                      \
  case static_cast<unsigned>(RegisterCode::code): {                                                   \
    std::int64_t v;                                                                                   \
    if (!scaled_integer_compute(NumberOp::op, static_cast<std::int64_t>(slot_load(s->left)),           \
                                static_cast<std::int64_t>(slot_load(s->right)), &v))                  \
      BRENVOX_GENERAL_PATH;                                                                           \
    slot_store(s->out, static_cast<std::uint64_t>(v));                                                \
    ++s;                                                                                              \
    continue;                                                                                         \
  }
  for (RegisterStep* s = loop.steps[0];;) {
    switch (static_cast<unsigned>(s->code)) {
      case static_cast<unsigned>(RegisterCode::kCompile): {
        flush_scaled_memos(loop);
        const unsigned r = region_of(loop, s);
        LoopStatement l;
        const int outcome = first_round(loop.nodes[r], &l);
        if (outcome == kGeneral) return loop.nodes[r];
        compile_region(loop, r, l);
        BRENVOX_NEXT_STATEMENT(loop.steps[loop.next[r][outcome ? 0 : 1]]);
      }
      case static_cast<unsigned>(RegisterCode::kExit):
        flush_scaled_memos(loop);
        return loop.nodes[kExitRegion];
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
      case static_cast<unsigned>(RegisterCode::kLoadScaled): {
        std::int64_t v;
        ScaledMemo* m = s->memo;
        if (m && (m->pending || (slot_load(s->left) == m->bytes[0] &&
                                 slot_load(static_cast<const std::uint8_t*>(s->left) + 8) == m->bytes[1]))) {
          v = m->value;
        } else {
          if (!scaled_read(s->width, static_cast<const std::uint8_t*>(s->left), &v)) BRENVOX_GENERAL_PATH;
          if (m) {
            __builtin_memcpy(m->bytes, s->left, kScaledMemoBytes);
            m->value = v;
          }
        }
        slot_store(s->out, static_cast<std::uint64_t>(v));
        ++s;
        continue;
      }
      case static_cast<unsigned>(RegisterCode::kLoadScaledInteger): {
        std::int32_t x;
        __builtin_memcpy(&x, s->left, 4);
        slot_store(s->out, static_cast<std::uint64_t>(std::int64_t{x}));
        ++s;
        continue;
      }
      BRENVOX_SCALED_OPERATOR(kScaledAdd, kAdd)
      BRENVOX_SCALED_OPERATOR(kScaledSubtract, kSubtract)
      BRENVOX_SCALED_OPERATOR(kScaledMultiply, kMultiply)
      BRENVOX_SCALED_OPERATOR(kScaledDivide, kDivide)
      BRENVOX_SCALED_OPERATOR(kScaledGreater, kGreater)
      BRENVOX_SCALED_OPERATOR(kScaledLess, kLess)
      BRENVOX_SCALED_OPERATOR(kScaledEqual, kEqual)
      BRENVOX_SCALED_OPERATOR(kScaledNotGreater, kNotGreater)
      BRENVOX_SCALED_OPERATOR(kScaledNotLess, kNotLess)
      BRENVOX_SCALED_OPERATOR(kScaledNotEqual, kNotEqual)
      BRENVOX_SCALED_INTEGER_OPERATOR(kScaledIntegerAdd, kAdd)
      BRENVOX_SCALED_INTEGER_OPERATOR(kScaledIntegerSubtract, kSubtract)
      BRENVOX_SCALED_INTEGER_OPERATOR(kScaledIntegerMultiply, kMultiply)
      BRENVOX_SCALED_INTEGER_OPERATOR(kScaledIntegerDivide, kDivide)
      BRENVOX_SCALED_INTEGER_OPERATOR(kScaledIntegerRemainder, kRemainder)
      case static_cast<unsigned>(RegisterCode::kStoreScaled): {
        std::int64_t v;
        if (!scaled_shift(static_cast<std::int64_t>(slot_load(s->left)), s->shift[0], s->shift[1],
                          scaled_limit(s->width), &v))
          BRENVOX_GENERAL_PATH;
        if (ScaledMemo* m = s->memo) {
          m->value = v;
          m->pending = true;
        } else {
          scaled_write(s->width, v, static_cast<std::uint8_t*>(s->out));
        }
        BRENVOX_NEXT_STATEMENT(s->next);
      }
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
#undef BRENVOX_SCALED_OPERATOR
#undef BRENVOX_SCALED_INTEGER_OPERATOR
}

}  // namespace

bool plan::length_in_place(StatementNode* call, Scalar* top) {
  const ValueRecord* v = source_record(*top);
  return v && length_of_record(call, v, top);
}

[[gnu::flatten]] bool plan::length_of_record(StatementNode* call, const ValueRecord* v, Scalar* out) {
  if (!system_builtin(symbol_find_cached(name_a(call), call->symbol), builtin_len)) return false;
  // A VARCHAR's length is counted in its data; anything else asks the built-in's own rule.
  const std::uint32_t n = !v->null && v->storage() == SC_VARCHAR ? counted_length(v->data()) : value_length_of(v);
  *out = Scalar{kPlainInteger, n, nullptr};
  return true;
}

StatementNode* run_plan(StatementNode* n, std::uint32_t last_tick, PlanOutcome* outcome) {
  for (;;) {
    ExpressionPlan* p = n->plan;
    if (p->loop_count) return run_loop(n, last_tick, &outcome->time_up);
    outcome->operand = p->leaves_operands;
    StatementNode* next;
    switch (p->taker) {
      case Taker::kCall: next = run_call(n, outcome); break;
      case Taker::kReturn: next = run_return(n, outcome); break;
      default: next = run_once(n, outcome); break;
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
