// BACKUP's copy of one table into a file of its own: an SQLite database
// holding a table of the same name, columns and declared types, filled
// with the rows the source connection's transaction sees. The file is
// made from the catalog's description of the table and holds the values
// in the forms the SQLite store keeps them in, whichever backend they were
// read from, so that every backup file reads the same. The file must exist
// (empty) already; whoever names and creates it decides its place and mode.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/type_word.h"

namespace dataserver::sqlite {

// A column of the copied table: its backend name and its DAL type.
struct BackupColumn {
  std::string name;
  brenvox::TypeWord type = 0;
};

// The rows of the copied table, read by the source's backend.
class BackupRows {
 public:
  virtual ~BackupRows() = default;
  // Binds the next row's values, in column order and in the SQLite
  // store's forms, to parameters 1..n of insert: row; done after the last
  // row; error with error() saying why.
  virtual store::Step next(store::Statement& insert) = 0;
  virtual std::string error() const = 0;
};

// Binds the current value of source column `column` as it was read to
// parameter column + 1 of the target.
void copy_value(const store::Statement& from, int column, store::Statement& to);

// The rows of a table (its backend name) on an SQLite connection, as
// they are stored.
std::unique_ptr<BackupRows> stored_rows(store::Connection& source, const std::string& table,
                                        const std::vector<BackupColumn>& columns);

// Writes the table (its backend name) with its columns and every row into
// the file at path; false with a message.
bool write_backup(const std::string& path, const std::string& table, const std::vector<BackupColumn>& columns,
                  BackupRows& rows, std::string* error);

}  // namespace dataserver::sqlite
