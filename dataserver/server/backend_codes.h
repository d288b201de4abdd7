// The DAL codes the server answers with when the backend refuses a
// statement for a reason the client can act on: a duplicate key, a NULL in
// a NOT NULL column, a lock another connection holds, the abort time. The
// client's error control treats the first three as database errors, so a
// program may mask them and retry.
#pragma once

#include "dataserver/store/backend.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver::backend_code {

using brenvox::wire::WireCode;

constexpr WireCode kDuplicateKey = -803;         // "Duplicate unique key"
constexpr WireCode kNullInNotNullColumn = -407;  // "NULL assigned to NON-NULL column"
constexpr WireCode kLocked = -10105;             // "Database object is currently locked"
constexpr WireCode kAbortTimeout = -12687;       // "Transaction terminated due to abort timeout"

// The code for a failed backend call from its kind; 0 when none of the
// above applies.
WireCode of(store::ErrorKind kind);

}  // namespace dataserver::backend_code
