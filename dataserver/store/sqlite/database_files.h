// The files of DAL databases: one SQLite file (WAL journal, mode 0600) per
// database in the data folder's "databases" folder, named after the
// database in lower case. Only names of letters, digits and "_" of at most
// 31 characters become file names, so no name can reach outside the folder.
#pragma once

#include <string>
#include <vector>

#include "dataserver/store/database_names.h"

namespace dataserver {

// The file of a database (the name must be valid).
std::string database_file_path(const std::string& data_dir, const std::string& name);
// The names (lower case) of the database files in the data folder; other
// files there are not databases.
std::vector<std::string> list_database_names(const std::string& data_dir);
// A new database's file, filled by initialise (its server number is its
// rank among the files); a failure removes the file again.
CreateDatabase create_database_file(const std::string& data_dir, const std::string& name,
                                    const InitialiseDatabase& initialise, std::string* error);

}  // namespace dataserver
