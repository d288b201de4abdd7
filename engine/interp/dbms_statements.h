// The statements on a session's DBMS connections: OPEN, CLOSE and USE ...
// DBMS, the server lists of DESCRIBE DBMS and DESCRIBE OPEN DBMS, and the
// empty zone list. Each handler starts at the statement's first token and
// raises its errors.
#pragma once

#include <cstdint>

namespace brenvox {

struct DbmsConnection;

// The connection named by the statement's connection operand at the token
// pointer (a name token, an OBJNAME variable's value or a placeholder's
// text), else the current one; null after raising.
DbmsConnection* resolve_statement_connection();

/* OPEN name DBMS [[AS] USER user [[WITH] PASSWORD password]] [OPTION options] */
std::uintptr_t exec_open_dbms();
/* CLOSE [name] DBMS */
std::uintptr_t exec_close_dbms();
/* USE name DBMS */
std::uintptr_t exec_use_dbms();
/* DESCRIBE DBMS [INTO cursor] */
std::uintptr_t exec_describe_dbms();
/* DESCRIBE OPEN DBMS [INTO cursor] */
std::uintptr_t exec_describe_open_dbms();
/* DESCRIBE ZONES [INTO cursor] | DESCRIBE PRIVILEGES ... (one opcode) */
std::uintptr_t exec_describe_zones_or_privileges();

}  // namespace brenvox
