// The formats of the session whose request this thread answers. SQL the
// store keeps (a view, a rule's trigger) is read by sessions of any format,
// so what it converts by the session's formats reads them here as it runs.
#pragma once

#include "engine/wire/session_formats.h"

namespace dataserver::store {

// The current session's formats, or null when the request brought none.
const brenvox::wire::SessionFormats* current_formats();
void set_current_formats(const brenvox::wire::SessionFormats* formats);

// The formats a client has before it changes any, for work no session's
// formats reach (a row a rule checks while a table is restored), with the
// zone this process keeps.
const brenvox::wire::SessionFormats& default_formats();

}  // namespace dataserver::store
