// A database's users and groups as its catalog keeps them: who belongs to
// the database with which command privileges, the groups and their
// members. Logins and passwords are the server's (CatalogStore); a user
// here is a login that was added to this database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

struct DatabaseMember {
  std::int64_t id = 0;
  std::string name;
  bool dba = false;
  bool resource = false;
};

// Functions that change the catalog answer false with the backend's
// message; the caller holds the transaction.
std::optional<DatabaseMember> find_member(store::Connection* db, const std::string& name);
bool add_member(store::Connection* db, const std::string& name, std::string* error);
bool member_owns_objects(store::Connection* db, std::int64_t user_id);
// Takes the user out of its groups and drops its grants with it.
bool remove_member(store::Connection* db, std::int64_t user_id, std::string* error);
bool set_command_privileges(store::Connection* db, std::int64_t user_id, bool dba, bool resource, std::string* error);

std::optional<std::int64_t> find_group(store::Connection* db, const std::string& name);
bool create_group(store::Connection* db, const std::string& name, std::string* error);
// Drops the group's memberships and grants with it.
bool drop_group(store::Connection* db, std::int64_t group_id, std::string* error);
bool is_group_member(store::Connection* db, std::int64_t group_id, std::int64_t user_id);
bool add_group_member(store::Connection* db, std::int64_t group_id, std::int64_t user_id, std::string* error);
bool remove_group_member(store::Connection* db, std::int64_t group_id, std::int64_t user_id, std::string* error);

}  // namespace dataserver::catalog
