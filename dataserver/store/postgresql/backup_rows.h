// A table's rows on PostgreSQL for its backup file, read a page at a time
// through a cursor in the order they were stored, and handed over in the
// forms the SQLite store keeps: DECIMAL and MONEY as counts of their last
// digit, times with hundredths only when there are some, floats of four
// bytes as the float the column holds; texts, dates and bytes as they come.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "dataserver/store/sqlite/table_backup.h"

namespace dataserver::postgresql {

// The rows of a table (its backend name) on a connection to its
// database's schema.
std::unique_ptr<sqlite::BackupRows> backup_rows(store::Connection& source, const std::string& table,
                                                const std::vector<sqlite::BackupColumn>& columns);

// The placeholder through which a value of a backup file (in the SQLite
// store's forms) goes back into a column of that DAL type: texts and
// numbers cast to the column's kind, DECIMAL and MONEY from the count of
// their last digit.
std::string restored_value(brenvox::TypeWord type);

}  // namespace dataserver::postgresql
