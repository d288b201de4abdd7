// A table's backup file, whichever backend holds the table: its rows are
// read by the connection's backend and written into an SQLite file of the
// same form from either (store/sqlite/table_backup.h).
#pragma once

#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "dataserver/store/sqlite/table_backup.h"

namespace dataserver::store {

// Copies the table (its backend name) with its columns into the existing,
// empty file at path; false with a message.
bool backup_table(Connection& db, const std::string& table, const std::vector<sqlite::BackupColumn>& columns,
                  const std::string& path, std::string* error);

}  // namespace dataserver::store
