// Expression plans: how the run loop runs a statement's expression nodes
// (literals, variable reads, operators) without a handler call, a value
// record or an argument-stack slot per node. When the program is compiled,
// each run of such nodes that holds an operator gets a plan on its first
// node: a flat list of steps over a small stack of scalars (a plain INTEGER,
// FLOAT or BOOLEAN that is not NULL), and what takes the results: an
// assignment that stores in place, a conditional jump that branches on the
// truth, or any other node, which finds the results on the argument stack.
// Assignments and "name++"/"name--" have a plan of their own with no steps;
// an assignment takes the one value a call left as its variable's record.
// "t = t + text" on a VARCHAR variable appends to the variable's record.
// The run of a call's arguments enters a DAL procedure with its results,
// and "return value" returns at once, with the caller's assignment of the
// value when one follows the call; a value of the procedure's own return
// type needs no record: that assignment stores it in place, or it waits on
// the argument stack in a number slot (arguments.h). An operator
// right before RETURN whose operands two calls left on the argument stack
// ("return f(a) + g(b)") computes and returns them the same way; so does
// an operator right before an assignment ("k = k + f(x)"), and either
// takes the value of the call before it as the call returns, unpushed. A
// declaration of locals gets a plan at its first run in a call (see
// declarations.h), and a computed initial value goes into its local's slot
// without a record.
//
// A conditional jump whose true side comes back to it through in-place
// statements, planned branches and jumps only (a loop, with if/else and
// inner loops in its body) runs the whole loop in one step: each statement
// finds its records the first time it runs, then runs as register steps
// (register_steps.h) over them: three-address steps over eight-byte slots,
// the records' own data and temporaries, that one switch runs for the
// whole loop without a call per statement or per node.
//
// A plan only reads until its results are taken, so when an operand is not
// a plain scalar or an operator would fail (a division by zero), the nodes
// run the general way from the first one, which gives every conversion,
// NULL rule and error with its line. The nodes themselves stay as compiled;
// a run entered in the middle takes the general path with the same outcome.
//
// Plans belong to their nodes (StatementNode::plan) and are made once per
// compiled list (plan_making.cpp); the run loop (run_loop.cpp) is their
// only reader, through run_plan (plan_running.cpp). With
// BRENVOX_EXPRESSION_PLANS=off no plans are made: every node runs through
// its own handler, which the tests compare the plans against.
#pragma once

#include <cstdint>

#include "engine/compiler/nodes.h"

namespace brenvox {

// Gives every node of a compiled list (reachable by next) its plan, if any.
void plan_expressions(StatementNode* first);

// What run_plan tells the run loop besides the node to run next.
struct PlanOutcome {
  bool operand;  // the results stay on the argument stack for the next node
  bool time_up;  // a loop stopped because the tick reached last_tick
  // In and out: the cheap statements the run loop lets run before it reads
  // the tick; a plan runs the planned statements after it while more than
  // one is left, each counted.
  std::uint32_t cheap_left;
};

// True unless BRENVOX_EXPRESSION_PLANS turns plans off.
bool expression_plans_enabled();

// A plan for a statement that its handler makes at the statement's first
// run: bytes of the handler's own, zeroed, which run_plan hands to the
// handler's planned form (a declaration of locals, see declarations.h).
// Null when memory runs out.
ExpressionPlan* new_declaration_plan(std::size_t bytes);
void* declaration_plan_bytes(ExpressionPlan* plan);

// Runs the plan of n, and the plans of the statements that follow it while
// outcome->cheap_left allows; answers the node to run next. A conditional jump that
// heads a loop of in-place statements ("while (i < n) { s = s + i; i++; }")
// runs rounds of it while its condition holds, reading the coarse tick
// every few thousand statements until it reaches last_tick; a statement
// that cannot run in place ends the step at that statement.
StatementNode* run_plan(StatementNode* n, std::uint32_t last_tick, PlanOutcome* outcome);

}  // namespace brenvox
