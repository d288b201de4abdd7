// What every backend agrees on about DAL databases: which names are valid
// (letters, digits and "_", not starting with a digit, at most 31
// characters, so that no name can reach outside a folder or a schema), and
// how a new database is made and filled. Where a database lives is each
// site's own (store/site).
#pragma once

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver {

inline constexpr std::size_t kDatabaseNameMax = 31;

inline bool valid_database_name(const std::string& name) {
  if (name.empty() || name.size() > kDatabaseNameMax || std::isdigit(static_cast<unsigned char>(name[0])))
    return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '_') return false;
  return true;
}

// The name the site keeps a database under: DAL's names ignore case.
inline std::string database_file_name(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

enum class CreateDatabase { created, exists, bad_name, failed };

// Fills a new database before it counts as created: false with a message
// removes it again. Gets the database's server number (unique while
// databases are only ever added).
using InitialiseDatabase = std::function<bool(store::Connection* db, std::uint32_t number, std::string* error)>;

}  // namespace dataserver
