// Error codes that the CL* calls answer or record beside the ones the
// layers below them raise; the message texts live in the message table.
#pragma once

#include "engine/interp/interp_errors.h"
#include "engine/values/value_errors.h"

namespace brenvox {

constexpr ErrorCode kErrInvalidSession = -12898;  // "Invalid session identifier"
constexpr ErrorCode kErrSessionRange = -12897;    // "Session number out of range"
constexpr ErrorCode kErrNoProgram = -12217;       // "No DAL program submitted"
constexpr ErrorCode kErrItemTooLong = -12215;     // "Item too long to be returned through the DAL API"
constexpr ErrorCode kErrUngetNotAfterGet = -12220;  // "Unget can only be done when the previous API call was CLGetItem"
constexpr ErrorCode kErrScriptMissing = -12160;   // "Cannot open file \"%s\" for execution"

}  // namespace brenvox
