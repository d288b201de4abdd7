// The files of DAL databases: one SQLite file (WAL journal, mode 0600) per
// database in the data folder's "databases" folder, named after the
// database in lower case. Only names of letters, digits and "_" of at most
// 31 characters become file names, so no name can reach outside the folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"

namespace dataserver {

enum class CreateDatabase { created, exists, bad_name, failed };

bool valid_database_name(const std::string& name);
// The file of a database (the name must be valid).
std::string database_file_path(const std::string& data_dir, const std::string& name);
// The names (lower case) of the database files in the data folder; other
// files there are not databases.
std::vector<std::string> list_database_names(const std::string& data_dir);
// Fills a new database before it counts as created: false with a message
// removes the file again. Gets the database's server number (its rank among
// the files, unique while databases are only ever added).
using InitialiseDatabase = std::function<bool(store::Connection* db, std::uint32_t number, std::string* error)>;
CreateDatabase create_database_file(const std::string& data_dir, const std::string& name,
                                    const InitialiseDatabase& initialise, std::string* error);

}  // namespace dataserver
