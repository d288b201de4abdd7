// Error codes about a session's DBMS connections that the statements raise;
// the message texts live in the message table.
#pragma once

#include "engine/values/value_errors.h"

namespace brenvox::err {
constexpr ErrorCode kUnknownBrand = -10200;  // "Unknown DBMS brand: '%s'"
constexpr ErrorCode kNoConnection = -12152;  // "No open connection available"
}  // namespace brenvox::err
