// The catalog of one DAL database, kept in tables of its own SQLite file:
// users and groups, objects with their kind, id and owner, columns with
// their type words, views with their stored query and text, domains,
// defaults, rules, keys, indexes, variables, grants and comments. Names are
// kept as given (the system's Windows-1252 bytes) beside a key of their
// upper-cased form, through which they compare without regard to case.
#pragma once

#include <cstdint>
#include <string>

#include "dataserver/store/backend.h"
#include "dataserver/store/site/site.h"

namespace dataserver::catalog {

// The reserved system user, owner of the system's objects.
constexpr std::int64_t kSystemUserId = 1;
constexpr const char* kSystemUserName = "System";

// Creates the catalog tables in a new database file and registers the
// database's number and name, the system user and the creating user as
// the first administrator. False with a message on failure (nothing is
// kept: the whole creation is one transaction).
bool create_dictionary_catalog(store::Connection* db, std::uint32_t database_number, const std::string& database_name,
                               const std::string& creator, std::string* error);

// Creates a new DAL database on the site with its catalog, the creator
// being its first administrator.
CreateDatabase create_catalogued_database(const store::Site& site, const std::string& database_name,
                                          const std::string& creator, std::string* error);

// The upper-cased key a name is stored and compared under.
std::string name_key(const std::string& name);

}  // namespace dataserver::catalog
