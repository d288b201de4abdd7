// Expression plans: how the run loop runs a statement's expression nodes
// (literals, variable reads, operators) without a handler call, a value
// record or an argument-stack slot per node. When the program is compiled,
// each run of such nodes that holds an operator gets a plan on its first
// node: a flat list of steps over a small stack of scalars (a plain INTEGER,
// FLOAT or BOOLEAN that is not NULL), and what takes the results: an
// assignment that stores in place, a conditional jump that branches on the
// truth, or any other node, which finds the results on the argument stack.
// Assignments and "name++"/"name--" have a plan of their own with no steps.
//
// A plan only reads until its results are taken, so when an operand is not
// a plain scalar or an operator would fail (a division by zero), the nodes
// run the general way from the first one, which gives every conversion,
// NULL rule and error with its line. The nodes themselves stay as compiled;
// a run entered in the middle takes the general path with the same outcome.
//
// Plans belong to their nodes (StatementNode::plan) and are made once per
// compiled list; the run loop (run_loop.cpp) is their only reader.
#pragma once

#include <cstdint>

#include "engine/compiler/nodes.h"

namespace brenvox {

// Gives every node of a compiled list (reachable by next) its plan, if any.
void plan_expressions(StatementNode* first);

// Runs the plan of n; answers the node to run next.
StatementNode* run_plan(StatementNode* n);

// Whether the plan of n is a conditional jump that heads a loop of
// in-place steps ("while (i < n) { s = s + i; i++; }").
bool plan_heads_loop(const StatementNode* n);

// Whether the plan's results stay on the argument stack for the node after
// it (an operand of a statement, not a statement).
bool plan_pushes(const StatementNode* n);

// Runs rounds of the loop that n heads while its condition holds and every
// step runs in place, reading the coarse tick every few thousand statements
// until it reaches last_tick; answers the node to run next: n itself with
// *time_up set when the tick did.
StatementNode* run_plan_loop(StatementNode* n, std::uint32_t last_tick, bool* time_up);

}  // namespace brenvox
