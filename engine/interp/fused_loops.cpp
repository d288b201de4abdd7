// Loops made only of fused steps ("while (i < n) { s = s + i; i++; }"): a
// round changes nothing but the bytes of records it already holds (every
// step writes a plain number of its target's own type in place), so what
// the steps resolved on entry stays true for every round, and the rounds
// run on the records alone.
#include "engine/interp/fused_loops.h"

#include "engine/interp/fused_nodes.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr unsigned kMaxLoopSteps = 8;
// Statements between two tick reads: a round of steps takes nanoseconds, so
// this many take microseconds, far less than the coarse tick's own lag.
constexpr unsigned kStatementsPerTick = 4096;

// The chain of jumps from n ends here (a loop of jumps ends nowhere).
StatementNode* follow_jumps(StatementNode* n) {
  for (unsigned k = 0; n && n->kind == node::kJump; ++k) {
    if (k == kMaxLoopSteps) return nullptr;
    n = node_a(n);
  }
  return n;
}

bool statement_step(const StatementNode* n) {
  return n && (n->fused == fused_step::kNumberAssign || n->fused == fused_step::kIncrement);
}

// The node that runs after a statement step.
StatementNode* after_step(StatementNode* n) {
  return n->fused == fused_step::kNumberAssign ? fused::after_operator(n)->next : n->next;
}

// The statement steps of the loop that branch step x heads, in order: the
// path from the branch's true side back to x through statement steps and
// jumps only. 0 when there is no such loop.
unsigned loop_steps(StatementNode* x, StatementNode** steps) {
  unsigned count = 0;
  for (StatementNode* n = follow_jumps(fused::branch_target(x, true)); n != x; n = follow_jumps(after_step(n))) {
    if (!statement_step(n) || count == kMaxLoopSteps) return 0;
    steps[count++] = n;
  }
  return count + 1;  // the head counts as a statement
}

struct Round {
  std::uint8_t step;
  int delta;  // increment steps
  fused::Operation operation;  // assignment steps
  ValueRecord* target;
};

}  // namespace

void plan_fused_loop(StatementNode* x) {
  StatementNode* steps[kMaxLoopSteps];
  if (loop_steps(x, steps)) x->fused_flags |= fused::kLoopHead;
}

StatementNode* run_fused_loop(StatementNode* x, std::uint32_t last_tick, bool* time_up) {
  StatementNode* nodes[kMaxLoopSteps];
  Round rounds[kMaxLoopSteps];
  fused::Operation condition;
  const unsigned statements = loop_steps(x, nodes);
  if (!statements || !fused::resolve_operation(x, &condition)) return run_fused_number_branch(x);
  const unsigned count = statements - 1;
  for (unsigned i = 0; i < count; ++i) {
    Round& r = rounds[i];
    r.step = nodes[i]->fused;
    if (r.step == fused_step::kIncrement) {
      r.target = fused::resolve_increment(nodes[i], &r.delta);
    } else {
      r.target = fused::resolve_operation(nodes[i], &r.operation)
                     ? fused::resolve_assign_target(nodes[i], r.operation)
                     : nullptr;
    }
    if (!r.target) return run_fused_number_branch(x);
  }
  clear_last_conversion_code();
  for (unsigned run = 0;; run += statements) {
    if (run >= kStatementsPerTick) {
      if (tick_reached(clock_tick_coarse(), last_tick)) {
        *time_up = true;
        return x;
      }
      run = 0;
    }
    if (condition.image() != kTrue) return fused::branch_target(x, false);
    for (unsigned i = 0; i < count; ++i) {
      const Round& r = rounds[i];
      if (r.step == fused_step::kIncrement)
        fused::increment_number(r.target, r.delta);
      else
        set_number_result(r.target, r.operation.type, 0, r.operation.image());
    }
  }
}

}  // namespace brenvox
