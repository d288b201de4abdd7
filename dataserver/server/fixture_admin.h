// The "fixture" command: loads a fixture file (see
// dataserver/catalog/fixture_loader.h) into a DAL database of a data
// folder, creating the database first when asked.
#pragma once

#include <string>

namespace dataserver {

// creator: when not empty, the database is created first with this server
// user as its administrator (an existing database is refused); otherwise
// the database must exist.
bool load_fixture_into(const std::string& dir, const std::string& database, const std::string& fixture_text,
                       const std::string& creator, std::string* error);

}  // namespace dataserver
