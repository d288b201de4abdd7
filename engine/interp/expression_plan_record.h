// The record of an expression plan (expression_plans.h): its steps, who
// takes their results and, for a loop's head, the statements of the loop's
// body. Made by plan_making.cpp, read by plan_running.cpp and
// loop_regions.cpp; nothing else looks inside a plan.
#pragma once

#include <cstdint>

#include "engine/compiler/nodes.h"
#include "engine/interp/node_operands.h"
#include "engine/session/call_frames.h"
#include "engine/session/symbols.h"
#include "engine/values/number_ops.h"

namespace brenvox {

namespace plan {

// A longer run keeps its first kMaxSteps nodes in the plan; deeper
// expressions than kMaxDepth end the run.
constexpr unsigned kMaxSteps = 32;
constexpr unsigned kMaxDepth = 16;
// A loop's body: at most this many planned statements and branches.
constexpr unsigned kMaxLoopSteps = 16;
// The index of a loop's head among the successors of its body.
constexpr std::uint8_t kLoopHeadIndex = kMaxLoopSteps;

// kLength: the built-in $len of the operand on top, when the call's name
// is the system's $len at run time.
enum class StepKind : std::uint8_t { kLiteral, kVariable, kNumber, kAnd, kOr, kLength };

struct PlanStep {
  StepKind kind;
  NumberOp op;            // kNumber
  // kLiteral, kVariable: the operand of a kLength step, which may be any
  // value, not only a plain scalar.
  bool any_value;
  StatementNode* node;    // kLiteral, kVariable
};

// Who takes the results: the node after the steps as it is, or, with one
// result, a conditional jump or an assignment run in place; kStep: the plan
// of an assignment node itself, "name++" and "name--" run in place.
// kCall: a call of a DAL procedure that takes the last results as its
// arguments, entered with them as they are (the results before them wait
// on the argument stack, as for "k + f(x)"); kReturn: a RETURN of the one result, run
// at once, and the caller's assignment of it when one follows the call.
// kDeclare: the plan of a declaration statement itself, no steps.
enum class Taker : std::uint8_t { kPush, kBranch, kAssign, kStep, kCall, kReturn, kDeclare };

// The steps' shape when it is one that evaluate runs without a dispatch per
// step: one variable ("return n", "f(k)"), or a variable and a plain number
// literal under a number operator ("n < 2", "n - 1"), $len of a variable
// ("return $len(s)"), or operands only ("k + f(name)" before the call).
enum class Shape : std::uint8_t { kSteps, kVariable, kVariableLiteral, kVariableLength, kOperands };

}  // namespace plan

struct ExpressionPlan {
  plan::Taker taker;
  std::uint8_t step_count;
  // "variable = variable + operand": when the operands are VARCHAR texts,
  // the operand may be appended to the variable's own record.
  bool may_append;
  bool has_operators;       // the steps compute, not only read
  // kReturn, kAssign: the one step is an operator whose operands are the
  // two values on top of the argument stack (what calls left there).
  bool stack_operands;
  // The run loop leaves the results on the argument stack for the next
  // node unless the plan's taker takes them itself.
  bool leaves_operands;
  // A step calls a built-in: the register steps of a loop have no form
  // for it.
  bool calls_builtin;
  plan::Shape shape;
  std::uint8_t loop_count;  // a loop head: the statements and branches of its body
  // kVariableLiteral: the literal's value, read once when the plan is made
  // (a literal's record never changes).
  ScalarArgument literal;
  StatementNode* after;     // the node after the steps
  // A loop head's body, loop[0] first; where each one goes on (by index,
  // kLoopHeadIndex for the head): a branch to loop_next[k][0] when true and
  // loop_next[k][1] when false, a statement to either.
  StatementNode* loop[plan::kMaxLoopSteps];
  std::uint8_t loop_next[plan::kMaxLoopSteps][2];
  plan::PlanStep* steps() { return reinterpret_cast<plan::PlanStep*>(this + 1); }
};
static_assert(sizeof(ExpressionPlan) % alignof(plan::PlanStep) == 0);

namespace plan {

inline StatementNode* branch_target(StatementNode* jump, bool truth) { return truth ? jump->next : node_a(jump); }

// The node a planned statement of a loop body continues at.
inline StatementNode* after_statement(StatementNode* n) {
  return n->plan->taker == Taker::kStep ? n->next : n->plan->after->next;
}

}  // namespace plan

}  // namespace brenvox
