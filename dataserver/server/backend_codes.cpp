// Backend failure kinds to DAL codes.
#include "dataserver/server/backend_codes.h"

namespace dataserver::backend_code {

WireCode of(store::ErrorKind kind) {
  switch (kind) {
    case store::ErrorKind::duplicate_key: return kDuplicateKey;
    case store::ErrorKind::null_in_not_null: return kNullInNotNullColumn;
    case store::ErrorKind::interrupted: return kAbortTimeout;
    // Every kind of busy or locked means the same to the client: try
    // again later.
    case store::ErrorKind::locked: return kLocked;
    default: return 0;
  }
}

}  // namespace dataserver::backend_code
