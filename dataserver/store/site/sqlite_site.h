// The site of a data folder that keeps everything in SQLite files of its
// own: the server catalog in "catalog.db", each DAL database in a file of
// the "databases" folder (store/sqlite/database_files.h).
#pragma once

#include <memory>
#include <string>

#include "dataserver/store/site/site.h"

namespace dataserver::store {

// The server catalog's file in a data folder, and a DAL database's file
// (a valid name), for what reads SQLite's files directly (benchmarks).
std::string catalog_file_of(const std::string& data_dir);
std::string database_file_of(const std::string& data_dir, const std::string& name);

std::unique_ptr<Site> sqlite_site(const std::string& data_dir);

}  // namespace dataserver::store
