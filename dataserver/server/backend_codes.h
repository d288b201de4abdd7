// The DAL codes the server answers with when the backend refuses a
// statement for a reason the client can act on: a duplicate key, a NULL in
// a NOT NULL column, a lock another connection holds, the abort time. The
// client's error control treats the first three as database errors, so a
// program may mask them and retry.
#pragma once

#include "dataserver/store/backend.h"
#include "engine/base/error_codes.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver::backend_code {

// The code for a failed backend call from its kind; 0 for any other
// kind.
brenvox::ErrorCode of(store::ErrorKind kind);

}  // namespace dataserver::backend_code
