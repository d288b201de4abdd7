// The files of DAL databases: one SQLite file (WAL journal, mode 0600) per
// database in the data folder's "databases" folder, named after the
// database in lower case. Only names of letters, digits and "_" of at most
// 31 characters become file names, so no name can reach outside the folder.
#pragma once

#include <string>

namespace dataserver {

enum class CreateDatabase { created, exists, bad_name, failed };

bool valid_database_name(const std::string& name);
// The file of a database (the name must be valid).
std::string database_file_path(const std::string& data_dir, const std::string& name);
CreateDatabase create_database_file(const std::string& data_dir, const std::string& name, std::string* error);

}  // namespace dataserver
