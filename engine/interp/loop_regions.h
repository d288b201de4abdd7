// A loop of in-place statements as register steps (register_steps.h): one
// region of steps per statement or branch of the loop's body, written at
// the statement's first round from the records that round read. A loop of
// in-place statements changes nothing but the bytes of records it reads
// and writes, each keeping its type, so those records stay valid for every
// later round. The plan runner (plan_running.cpp) runs the regions.
#pragma once

#include <cstdint>

#include "engine/interp/expression_plan_record.h"
#include "engine/interp/register_steps.h"
#include "engine/interp/typed_steps.h"

namespace brenvox::plan {

static_assert(kMaxSteps <= kMaxTypedSteps && kMaxDepth <= kMaxTypedDepth);

// What the first round of a loop's statement or branch found.
struct LoopStatement {
  ValueRecord* target;  // the record the statement writes
  int delta;            // "name++" and "name--"
  // "name = name + text": right appended to target.
  bool appends;
  const ValueRecord* right;
  // "name = expression" in the scaled form of DECIMAL and MONEY: the typed
  // steps compute the value at result_scale, stored into target.
  bool scaled;
  unsigned result_scale;
  // Any other statement or branch: its steps.
  Taker taker;
  std::uint8_t typed_count;
  TypedStep typed[kMaxTypedSteps];
};

// What a round of a loop's statement or branch answers: a branch its
// truth, a statement kRan; kGeneral when the node must run the general way.
constexpr int kGeneral = -1;
constexpr int kRan = 1;

// The first round of a statement or branch: looks up its records, makes
// its typed steps and runs it in place.
int first_round(StatementNode* n, LoopStatement* out);

// The register steps of a loop: one region of steps per statement of its
// body (by index), the head's at kLoopHeadIndex, then one that leaves it.
constexpr unsigned kExitRegion = kLoopHeadIndex + 1;
constexpr unsigned kLoopRegions = kExitRegion + 1;

struct RegisterLoop {
  RegisterStep steps[kLoopRegions][kMaxRegisterSteps];
  // One statement's temporaries at a time: statements share no values.
  std::uint64_t temporaries[kMaxRegisterSteps];
  // Each region's literals in the scaled form (register_expression).
  std::uint64_t constants[kLoopRegions][kMaxTypedSteps];
  // The scaled records' memos, one per record, made as regions are.
  ScaledMemo memos[kMaxTypedSteps];
  unsigned memo_count;
  StatementNode* nodes[kLoopRegions];  // each region's statement; the exit's next node
  std::uint8_t next[kLoopRegions][2];  // where a region goes on: true, false
};

// The region that step s is in.
inline unsigned region_of(const RegisterLoop& loop, const RegisterStep* s) {
  return static_cast<unsigned>((s - &loop.steps[0][0]) / kMaxRegisterSteps);
}

// Writes the register steps of the statement that region r holds, whose
// first round l describes. The step that computes a statement's value ends
// it where it can (its operator form goes on to the next statement, a
// comparison branches itself), so that most statements take one step.
void compile_region(RegisterLoop& loop, unsigned r, const LoopStatement& l);

// Writes the values that scaled stores left pending to their records:
// before anything but the register steps runs.
void flush_scaled_memos(RegisterLoop& loop);

}  // namespace brenvox::plan
