// Backend failure kinds to DAL codes.
#include "dataserver/server/backend_codes.h"

#include "engine/base/error_codes.h"

namespace dataserver::backend_code {

brenvox::ErrorCode of(store::ErrorKind kind) {
  switch (kind) {
    case store::ErrorKind::duplicate_key: return brenvox::err::kDuplicateKey;
    case store::ErrorKind::null_in_not_null: return brenvox::err::kNullInNotNullColumn;
    case store::ErrorKind::interrupted: return brenvox::err::kAbortTimeout;
    // Every kind of busy or locked means the same to the client: try
    // again later.
    case store::ErrorKind::locked: return brenvox::err::kLocked;
    default: return 0;
  }
}

}  // namespace dataserver::backend_code
