/*
 * Marks in one pass the nodes of a list where a fused step can start, and gives each step a
 * handler that runs it on g_interp.node. Marking goes by node kinds and operators alone. Whether
 * the operands hold plain numbers is tested when the step runs, and fused::general takes over if
 * not.
 */
#include "engine/runtime/interp/fused_nodes.h"

#include "engine/runtime/interp/dispatch.h"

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

StatementNode* fused::general(StatementNode* n) { return g_node_kinds[n->kind](); }

void plan_fused_nodes(StatementNode* first) {
  for (StatementNode* n = first; n; n = n->next) {
    n->fused = 0;
    if (assign_node(n)) {
      // Every assignment gets this mark; the token that tells ++ from = is tested at run time.
      n->fused = node::kFusedIncrement;
      continue;
    }
    if (!operand_node(n) || !operand_node(n->next) || !number_operator_node(n->next->next)) continue;
    const StatementNode* taker = n->next->next->next;
    const bool comparison = number_comparison(static_cast<OperatorWord>(n->next->next->a));
    // For x 1 > and a jump this picks the branch; x 1 + before the same jump only pushes.
    if (taker && taker->kind == node::kJumpUnlessTrue && comparison)
      n->fused = node::kFusedNumberBranch;
    else if (assign_node(taker))
      n->fused = node::kFusedNumberAssign;
    else
      n->fused = node::kFusedNumberPush;
  }
}

StatementNode* node_fused_number_push() { return run_fused_number_push(g_interp.node); }
StatementNode* node_fused_number_branch() { return run_fused_number_branch(g_interp.node); }
StatementNode* node_fused_number_assign() { return run_fused_number_assign(g_interp.node); }
StatementNode* node_fused_increment() { return run_fused_increment(g_interp.node); }

}  // namespace brenvox
