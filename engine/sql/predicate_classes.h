// The WHERE predicates of one query block, sorted by the tables they read:
// the state that join planning builds its plan from. Each conjunct of a
// WHERE condition lands in one class.
// Whatever the planner does not place goes back into the block's WHERE
// (rejoin_predicates), so a block always keeps every one of its predicates.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/sql/slot_map.h"
#include "engine/sql/small_vector.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// A table of the block: its number in the block's table list.
using TableSlot = std::uint16_t;

enum class PredicateClass : std::uint8_t {
  restriction,   // one column of one table compared with literals
  single_table,  // anything else on one table alone
  join,          // =, *=, =* or *=* between two tables
  pair_other,    // any other predicate on exactly two tables
  pending,       // no table, three or more, or a shape that waits for the whole join
  subquery,      // its second operand (or its only one) is a sub-query
};

struct ClassifiedPredicate {
  std::unique_ptr<OptimizerNode> node;
  PredicateClass kind = PredicateClass::pending;
  // One-table classes: first. Pair classes: the lower slot first; the
  // operands are ordered the same way (the comparison mirrored if need be).
  TableSlot first = 0;
  TableSlot second = 0;
  // In a pair predicate, an operand that is an expression over its table
  // rather than a plain column: a plan computes it before the join.
  bool computed_first = false;
  bool computed_second = false;
};

// The input of the block that computes each virtual column a derived table
// gives: a predicate on such a column reads that input.
using VirtualColumnInputs = SlotMap<std::uint16_t, TableSlot>;

// A WHERE has a few conjuncts: they are held without an allocation.
using ClassifiedPredicates = SmallVector<ClassifiedPredicate, 8>;

struct BlockPredicates {
  ClassifiedPredicates predicates;  // in the order the condition held them
  // Without it, a predicate on a virtual column waits for the whole join.
  const VirtualColumnInputs* virtual_inputs = nullptr;
  // The condition reduced to a constant that is not TRUE: no index is chosen.
  bool no_index = false;
};

// A block's WHERE as the query-block passes left it, for a block whose
// FROM part is one table and whose predicates all read that table alone:
// each conjunct of its condition, in order, with its class. Planning files
// them without classifying them again.
struct ClassifiedWhere {
  struct Conjunct {
    const OptimizerNode* node = nullptr;
    PredicateClass kind = PredicateClass::single_table;
    TableSlot slot = 0;
  };
  const ExprNode* where = nullptr;  // the restriction whose condition they are
  SmallVector<Conjunct, 8> conjuncts;
};

// Moves every conjunct of condition into predicates.
void classify_conjuncts(std::unique_ptr<OptimizerNode> condition, BlockPredicates& predicates);

// Classifies one predicate and appends it (a predicate equal to a join
// predicate already held for the same pair is dropped).
void add_predicate(std::unique_ptr<OptimizerNode> predicate, BlockPredicates& predicates);

// Whether kept describes the restriction as it stands: the same node,
// its condition made of the same conjuncts in the same order.
bool describes(const ClassifiedWhere& kept, const ExprNode& where);
// Moves the conjuncts of the described restriction's condition into
// predicates in the classes kept for them.
void take_classified(std::unique_ptr<OptimizerNode> condition, const ClassifiedWhere& kept,
                     BlockPredicates& predicates);

// The predicates still held, ANDed in order into one condition (the TRUE
// literal when none is left); the list is emptied.
std::unique_ptr<OptimizerNode> rejoin_predicates(BlockPredicates& predicates);

}  // namespace brenvox::sql
