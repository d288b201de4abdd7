// Backend result codes to DAL codes.
#include "dataserver/server/backend_codes.h"

#include <sqlite3.h>

namespace dataserver::backend_code {

WireCode of_sqlite(int extended_result) {
  switch (extended_result) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE:
      return kDuplicateKey;
    case SQLITE_CONSTRAINT_NOTNULL:
      return kNullInNotNullColumn;
    case SQLITE_INTERRUPT:
      return kAbortTimeout;
    default:
      break;
  }
  // Every kind of busy or locked (a writer elsewhere, a snapshot gone
  // stale) means the same to the client: try again later.
  const int primary = extended_result & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? kLocked : 0;
}

}  // namespace dataserver::backend_code
