// BACKUP's copy of one table into a file of its own: an SQLite database
// holding a table of the same name, columns and declared types, filled
// with the rows the source connection's transaction sees. The file must
// exist (empty) already; whoever names and creates it decides its place
// and mode.
#pragma once

#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::sqlite {

// table is the backend's (quoted) name of the table; false with a message.
bool backup_table(store::Connection& source, const std::string& table, const std::string& path, std::string* error);

}  // namespace dataserver::sqlite
