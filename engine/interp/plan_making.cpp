// Making expression plans (see expression_plans.h): each run of expression
// nodes that holds an operator, each assignment, an operator right before a
// RETURN, and the loops whose bodies run in place get their plans once per
// compiled list.
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string_view>

#include "engine/interp/expression_plan_record.h"
#include "engine/interp/expression_plans.h"
#include "engine/interp/node_operands.h"
#include "engine/memory/memory.h"
#include "engine/values/number_ops.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

using namespace plan;

namespace {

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

// A call of $len with one argument, which a plan computes in place when
// the name is the system's built-in at run time.
bool length_call(const StatementNode* n) {
  return n->kind == node::kCall && call_argument_count(n) == 1 && name_a(n) && strcasecmp(name_a(n), "$len") == 0;
}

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
  bool builtin = false;
  for (; n && count < kMaxSteps && (expression_node(n) || (depth >= 1 && length_call(n))); n = n->next) {
    PlanStep& s = steps[count];
    s.node = n;
    s.any_value = false;
    if (n->kind == node::kCall) {
      s.kind = StepKind::kLength;
      PlanStep& operand = steps[count - 1];
      if (operand.kind == StepKind::kLiteral || operand.kind == StepKind::kVariable) operand.any_value = true;
      builtin = true;
      ++operators;
    } else if (n->kind == node::kBinary) {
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
  else if (n->kind == node::kCall && static_cast<std::uint32_t>(depth) >= call_argument_count(n)) taker = Taker::kCall;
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
  p->calls_builtin = builtin;
  p->leaves_operands = taker == Taker::kPush || taker == Taker::kCall || taker == Taker::kReturn;
  if (count == 1 && steps[0].kind == StepKind::kVariable) p->shape = Shape::kVariable;
  else if (count == 2 && steps[0].kind == StepKind::kVariable && steps[1].kind == StepKind::kLength)
    p->shape = Shape::kVariableLength;
  else if (!operators) p->shape = Shape::kOperands;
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
  return n && n->plan && !n->plan->calls_builtin && !n->plan->stack_operands &&
         (n->plan->taker == Taker::kStep || n->plan->taker == Taker::kAssign);
}

bool branch_statement(const StatementNode* n) {
  return n && n->plan && !n->plan->calls_builtin && n->plan->taker == Taker::kBranch;
}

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

// An operator node right before a RETURN or an assignment, which no run of
// expression nodes starts with (its operands were pushed before it, the
// right one often by a call): the plan that runs it over the two values on
// top of the argument stack.
void plan_stack_return(StatementNode* n) {
  PlanStep step{};
  if (n->kind != node::kBinary || !n->next || (n->next->kind != node::kReturn && !assign_node(n->next)) ||
      !operator_step(static_cast<OperatorWord>(n->a), &step) || step.kind != StepKind::kNumber)
    return;
  n->plan = new_plan(n->next->kind == node::kReturn ? Taker::kReturn : Taker::kAssign, 1);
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
    if (branch_statement(n)) plan_loop(n);
    else if (!n->plan) plan_stack_return(n);
}

}  // namespace brenvox
