// A derived table (a query in FROM) joins its enclosing block as a group of
// base tables and slots of its own: its base-table numbers move past the
// enclosing block's tables and its slots past the block's slots, so that
// one numbering serves the whole statement.
#pragma once

#include <cstdint>

#include "engine/wire/query_tree.h"

namespace brenvox::sql {

// Shifts the derived block's own base-table numbers by base and every slot
// by slots, in its tree and its result's sources.
void renumber_derived(ExprHolder& derived, std::uint16_t base, std::uint16_t slots);

}  // namespace brenvox::sql
