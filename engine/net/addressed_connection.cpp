// The connection a statement addresses.
#include "engine/net/addressed_connection.h"

#include "engine/base/names.h"
#include "engine/net/dbms_connections.h"
#include "engine/session/session.h"

namespace brenvox {

// Resolves a statement's connection operand against the session's open connections, with the
// current connection as the answer for a null name. *error is cleared first, so it is non-zero
// exactly when null comes back.
DbmsConnection* addressed_connection(SessionRecord* s, const char* name, ErrorCode* error) {
  *error = 0;
  const auto current = [&]() -> DbmsConnection* {
    if (!s->current_connection) *error = err::kNoConnection;
    return s->current_connection;
  };
  if (!name) return current();
  if (DbmsConnection* c = dbms_connection_by_name(s, name)) return c;
  // Tested after the lookup, so a connection really open under the default brand's name wins over
  // the current one.
  if (s->option_cp11 == kDbmsNamingDefaultBrand && names_differ(name, default_brand_name().c_str()) == 0)
    return current();
  *error = err::kUnknownBrand;
  return nullptr;
}

}  // namespace brenvox
