// Error codes of the optimizer. Texts live in the engine's message table.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox::sql {

namespace optimizer_code {
// "Optimizer: function not implemented": a node of a kind the optimizer
// does not know, or a rewrite it cannot make (NOT of an outer join).
constexpr ErrorCode kNotImplemented = -12455;
// "Failed to allocate memory in optimizer".
constexpr ErrorCode kOutOfMemory = -12593;
// "Optimizer: too many joins": sub-queries nested deeper than nine levels,
// or more tables and derived tables than a statement's 256 slots.
constexpr ErrorCode kTooManyJoins = -12314;
// "Optimizer: bad structure": a tree shape the optimizer does not accept.
constexpr ErrorCode kBadStructure = -12844;
}  // namespace optimizer_code

}  // namespace brenvox::sql
