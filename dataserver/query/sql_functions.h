// SQL functions the translator's statements call where SQLite's rules
// differ from DAL's: a quotient or remainder by zero is an error in DAL,
// where SQLite answers NULL; a CHAR value keeps its trailing blanks in
// DAL, where the store drops them. Registered on every backend handle that runs
// translated statements.
#pragma once

#include <sqlite3.h>

#include "dataserver/store/dialect/sqlite_function_names.h"
#include "engine/wire/protocol_errors.h"

namespace dataserver::query {

// False when the backend refuses them.
bool register_value_functions(sqlite3* db);

// The DAL error of a statement that failed in one of these functions, or 0
// when the failure is the backend's own.
brenvox::wire::WireCode value_error_of(sqlite3* db);

}  // namespace dataserver::query
