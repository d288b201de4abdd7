// Registers the value functions translated statements call (see
// store/value_functions.h) on an SQLite connection, built on DAL's rules.
#pragma once

#include <sqlite3.h>

namespace dataserver::sqlite {

// False when SQLite refuses them.
bool register_value_functions(sqlite3* db);

}  // namespace dataserver::sqlite
