// The statements on a session's open databases: OPEN, CLOSE and USE
// DATABASE, and the database a running statement names. Each handler
// starts at the statement's first token and raises its errors.
#pragma once

#include <cstdint>

namespace brenvox {

struct OpenDatabaseEntry;

// The database the statement's next operand names (a name, an OBJNAME
// variable or a placeholder), else the current one; it becomes the
// statement database. Null after raising -923 or -10211.
OpenDatabaseEntry* statement_database();

/* OPEN DATABASE [name] [ALIAS alias] ... */
std::uintptr_t exec_open_database();
/* CLOSE DATABASE [alias] */
std::uintptr_t exec_close_database();
/* USE DATABASE alias */
std::uintptr_t exec_use_database();

}  // namespace brenvox
