// The UNICODE conversions translated statements call on an SQLite
// connection (store/value_functions.h names them).
#pragma once

#include <sqlite3.h>

namespace dataserver::sqlite {

// False when SQLite refuses them.
bool register_unicode_functions(sqlite3* db);

}  // namespace dataserver::sqlite
