// The statement handlers of a database's users, groups and grants: ADD
// USER (also ... TO group), ALTER USER, REMOVE USER (also ... FROM group),
// CREATE GROUP, DROP GROUP, GRANT and REVOKE. Each works on the session's
// current database and answers 0 when done (request sent or error raised),
// or the DBMS connection to which the statement goes as text.
#pragma once

#include <cstdint>

namespace brenvox {

std::uintptr_t exec_add_user();
std::uintptr_t exec_alter_user();
std::uintptr_t exec_remove_user();
std::uintptr_t exec_group_membership();
std::uintptr_t exec_create_group();
std::uintptr_t exec_drop_group();
std::uintptr_t exec_grant();
std::uintptr_t exec_revoke();

}  // namespace brenvox
