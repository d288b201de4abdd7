// Loops made only of fused steps: a branch step whose true side leads
// through assignment and increment steps (and jumps) back to itself.
#pragma once

#include <cstdint>

#include "engine/compiler/nodes.h"

namespace brenvox {

// Marks branch step x as a loop head when it heads such a loop (every step
// of the list already planned).
void plan_fused_loop(StatementNode* x);

// Runs rounds of the loop that x heads on records resolved once, while the
// condition holds and the coarse tick has not reached last_tick (read every
// few thousand statements); answers the node to run next: the head itself
// with *time_up set when the tick did. A loop whose steps do not all
// resolve runs the head as a single step.
StatementNode* run_fused_loop(StatementNode* x, std::uint32_t last_tick, bool* time_up);

}  // namespace brenvox
