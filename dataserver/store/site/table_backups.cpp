// The backend's reader of a table's rows for its backup file.
#include "dataserver/store/site/table_backups.h"

#include "dataserver/store/postgresql/backup_rows.h"

namespace dataserver::store {

bool backup_table(Connection& db, const std::string& table, const std::vector<sqlite::BackupColumn>& columns,
                  const std::string& path, std::string* error) {
  const auto rows = db.backend() == Backend::postgresql ? postgresql::backup_rows(db, table, columns)
                                                        : sqlite::stored_rows(db, table, columns);
  return sqlite::write_backup(path, table, columns, *rows, error);
}

}  // namespace dataserver::store
