// The UNICODE conversions translated statements call on a PostgreSQL
// connection (store/value_functions.h names them).
#pragma once

#include <string>

namespace dataserver::postgresql {

// The statements that make them in the session's own temporary schema.
std::string unicode_functions_sql();

}  // namespace dataserver::postgresql
