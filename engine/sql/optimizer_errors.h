// Error codes of the optimizer's node toolkit. Texts live in the engine's
// message table.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox::sql {

namespace optimizer_code {
// "Optimizer: function not implemented": a node of a kind the toolkit
// does not know.
constexpr ErrorCode kNotImplemented = -12455;
// "Failed to allocate memory in optimizer".
constexpr ErrorCode kOutOfMemory = -12593;
}  // namespace optimizer_code

}  // namespace brenvox::sql
