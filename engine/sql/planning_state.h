// What the join planner and the access-path choice share while one query
// block's FROM part is planned: the tables' facts, the block's predicates
// filed by the tables they read, the placed slots, the block-wide no-index
// flag and the counter of the optimizer's virtual columns; and the access
// information of one table.
#pragma once

#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/sql/access_facts.h"
#include "engine/sql/node_constructors.h"
#include "engine/sql/predicate_classes.h"
#include "engine/sql/search_condition.h"
#include "engine/sql/slot_map.h"
#include "engine/sql/small_vector.h"

namespace brenvox::sql {

// Bits of a table's access properties, copied into the first word of the
// plan built for it; bits 8-15 hold the table slot.
namespace access_bit {
constexpr unsigned kSlotShift = 8;
constexpr std::uint32_t kJoinColumnsUnique = 1u << 16;  // the join columns cover a unique key
constexpr std::uint32_t kRowIdentifier = 1u << 16;      // in a leaf: reads or gives row identifiers
constexpr std::uint32_t kFetchByRowId = 1u << 18;       // in a table or index leaf: rows fetched by row identifier
constexpr std::uint32_t kIndexGivesOrder = 1u << 19;
constexpr std::uint32_t kBaseTable = 1u << 20;
constexpr std::uint32_t kComputedColumns = 1u << 21;  // in a projection: computes a table's join values
constexpr std::uint32_t kNoIndex = 1u << 27;
constexpr std::uint32_t kUniqueByLiterals = 1u << 28;  // literal equalities cover a unique key
constexpr std::uint32_t kRestricted = 1u << 29;
}  // namespace access_bit

// An index leaf that fetches its table's rows gives their identifiers in
// its virtual column rowid_column (0: it reads the index alone); the rows
// fetched by them read the identifiers in the next number down.
constexpr bool fetches_rows(const IndexLeaf& index) { return index.rowid_column != 0; }
constexpr std::uint16_t fetched_row_column(const IndexLeaf& index) {
  return static_cast<std::uint16_t>(index.rowid_column - 1);
}

// The table slots of a statement and the columns of a table (bit = column - 1).
constexpr std::size_t kSlotCount = 256;
using ColumnSet = std::bitset<kSlotCount>;

// A table or a pair of tables has few predicates of a kind.
using PredicateList = SmallVector<ValueNode, 2>;
using SlotPair = std::pair<std::uint16_t, std::uint16_t>;  // lower slot first

struct SlotPredicates {
  PredicateList restrictions;  // a column against literals
  PredicateList others;
};

struct PairPredicates {
  PredicateList joins;  // plain equalities of a column of each table
  PredicateList others;
};

// The predicates of the FROM part being planned; pending ones (no table,
// three or more, sub-queries) stay over the whole plan.
struct PlannerPredicates {
  SlotMap<std::uint16_t, SlotPredicates> slots;
  SlotMap<SlotPair, PairPredicates> pairs;
  PredicateList pending;
};

struct TableAccessInfo {
  std::uint16_t slot = 0;
  std::uint32_t properties = 0;
  std::vector<std::uint16_t> order;  // order entries: columns of the slot, in sequence
  ColumnSet join_columns;
};

// An outer join: the input whose rows are kept whatever the other gives,
// and the comparisons that join them.
struct OuterJoin {
  std::uint16_t kept = 0;
  PredicateList comparisons;
};

struct PlanningState {
  const ExprHolder* holder = nullptr;
  SlotMap<std::uint16_t, SharedTableFacts> facts;  // slots whose table is known
  // Derived tables, parked under the lowest slot inside them until joined;
  // a predicate on a slot inside one is filed under that key.
  SlotMap<std::uint16_t, PlanPtr> derived;
  SlotMap<std::uint16_t, std::uint16_t> input_of;
  VirtualColumnInputs virtual_inputs;  // the derived tables' computed columns, by the input giving them
  SlotMap<std::uint16_t, OuterJoin> outer;  // by the input filled with NULLs
  // Expressions over one table that a join compares, each computed once
  // per row as a virtual column of that table: {kComputedTable, number, expression}.
  SlotMap<std::uint16_t, std::vector<ProjectionEntry>> computed;
  PlannerPredicates predicates;
  SlotSet placed;
  bool no_index = false;
  std::uint16_t* next_virtual = nullptr;  // counts down, shared by the statement's blocks
  NodeAllocator allocator;

  const TableAccessFacts* facts_of(std::uint16_t slot) const {
    const SharedTableFacts* found = facts.find(slot);
    return found ? found->get() : nullptr;
  }
  bool has_predicates(std::uint16_t slot) const {
    const SlotPredicates* found = predicates.slots.find(slot);
    return found && (!found->restrictions.empty() || !found->others.empty());
  }
};

// Moves the conjuncts of a condition into the state's lists; a conjunct
// that is a constant other than TRUE raises the no-index flag. An equality
// of an expression over one base table with a column or an expression of
// another becomes a join of virtual columns that the tables compute.
void file_condition(ValueNode condition, PlanningState& state);
// The same for predicates already classified.
void file_classified(BlockPredicates& classified, PlanningState& state);

// Whether a tree holds an outer-join comparison.
bool holds_outer_join(const OptimizerNode& n);
// `*=`, `=*` or `*=*` itself.
bool is_outer_join_comparison(const OptimizerNode& n);

// A plain column reference of a base table.
bool is_base_column(const OptimizerNode* n);

// A join of two plans: the first child is read first.
PlanPtr join_plan(PlanPtr first, PlanPtr second, ValueNode join_condition, ValueNode post_condition);

// The AND of the list's predicates, the list emptied; null when empty.
ValueNode and_all(PredicateList& list);
ValueNode and_of(ValueNode a, ValueNode b);

// Whether the columns cover one of the table's unique keys.
bool columns_cover_table_key(const ColumnSet& columns, const TableAccessFacts& facts);

}  // namespace brenvox::sql
