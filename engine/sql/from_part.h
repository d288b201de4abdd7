// The FROM part of a query block as the join planner takes it: the base
// tables it reads by scan, the derived tables joined into it (a query of
// its own, kept whole and joined as one input), in the order the statement
// wrote them, and whether the planner may take its conditions apart.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "engine/sql/slot_map.h"
#include "engine/sql/small_vector.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// A derived table under one of the part's joins.
struct DerivedInput {
  std::unique_ptr<ExprNode>* place = nullptr;  // where the tree holds it
  std::uint16_t key = 0;                       // the lowest table slot inside it
  std::set<std::uint16_t> slots;               // the table slots inside it
  std::set<std::uint16_t> virtual_columns;     // the computed columns it gives
};

// Table slots of a FROM part, most often few.
using InputSlots = SmallVector<std::uint16_t, 8>;

struct FromPart {
  InputSlots leaves;  // base tables read by scan
  std::vector<DerivedInput> derived;
  InputSlots written;  // the inputs in the statement's order
  SlotMap<std::uint16_t, std::uint16_t> input_of;  // table slot -> the input it belongs to

  // The inputs (base tables and derived tables' keys) in slot order.
  InputSlots inputs() const;
};

// Whether the node is a FROM part: table leaves read by scan and derived
// tables, joined by joins, under filters.
bool find_from_part(std::unique_ptr<ExprNode>& node, FromPart& part);

// Whether the planner may take the part's conditions apart: they read only
// the part's own inputs, and every outer join is a column of one input
// kept against a column of another, each input filled with NULLs by one
// input only, written after it. Then any order that keeps each such input
// after the one it is joined to gives the written rows.
bool conditions_plannable(const ExprNode& node, const FromPart& part);

}  // namespace brenvox::sql
