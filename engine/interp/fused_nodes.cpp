/*
 * Marks in a compiled list the operand, operand, operator runs that can execute as one step,
 * chosen by the node taking the result. Only node kinds and operators are judged here; values are
 * tested when the step runs. A step that cannot resolve its records returns here to run its node
 * through its kind's handler.
 */
#include "engine/interp/fused_nodes.h"

#include "engine/base/names.h"
#include "engine/interp/fused_loops.h"

namespace brenvox {

namespace {

constexpr std::uint8_t kAssignOpcode = 70;

bool operand_node(const StatementNode* n) {
  return n && (n->kind == node::kLiteral || n->kind == node::kVariable || n->kind == node::kNameOrColumn);
}

bool number_operator_node(const StatementNode* n) {
  if (!n || n->kind != node::kBinary) return false;
  const auto op = static_cast<OperatorWord>(n->a);
  return number_arithmetic(op) || number_comparison(op);
}

bool assign_node(const StatementNode* n) {
  return n && n->kind == node::kStatement && n->opcode == kAssignOpcode;
}

}  // namespace

StatementNode* fused::general(StatementNode* n) {
  g_interp.node = n;
  g_interp.line = n->line;
  // Statement nodes never see borrowed values (see arguments.h).
  if (n->kind == node::kStatement) argument_copy_borrowed(current_session()->arguments);
  return g_node_kinds[n->kind]();
}

void fused::check_target(StatementNode* x, const StatementNode* assign) {
  // Names are looked up without regard to case, so "x = X + 1" reads and
  // writes one variable.
  const bool same = x->kind != node::kLiteral && compare_nocase(name_a(x), assign->assign.name) == 0;
  x->fused_flags = kTargetChecked | (same ? kTargetIsLeft : 0);
}

void plan_fused_nodes(StatementNode* first) {
  for (StatementNode* n = first; n; n = n->next) {
    n->fused = fused_step::kNone;
    n->fused_op = n->fused_flags = 0;
    if (assign_node(n)) {
      // The token may be unknown until the assignment has run, so all get this mark;
      // resolve_increment sends forms other than ++ and -- to the general path.
      n->fused = fused_step::kIncrement;
      continue;
    }
    if (!operand_node(n) || !operand_node(n->next) || !number_operator_node(n->next->next)) continue;
    const auto op = static_cast<OperatorWord>(n->next->next->a);
    const StatementNode* taker = n->next->next->next;
    n->fused_op = static_cast<std::uint8_t>(decode_number_op(op));
    // Before this jump "a < b" becomes a branch, while "a + b" gives no truth value and is pushed.
    if (taker && taker->kind == node::kJumpUnlessTrue && number_comparison(op))
      n->fused = fused_step::kNumberBranch;
    else if (assign_node(taker))
      n->fused = fused_step::kNumberAssign;
    else
      n->fused = fused_step::kNumberPush;
  }
  // A second pass, because a loop's steps may lie further down the list and must be marked first.
  for (StatementNode* n = first; n; n = n->next)
    if (n->fused == fused_step::kNumberBranch) plan_fused_loop(n);
}

}  // namespace brenvox
