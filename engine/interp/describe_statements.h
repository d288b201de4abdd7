// DESCRIBE of a session's open databases and of their dictionaries, and the
// COMMENT statement. The results are local cursors over rows built here;
// each handler starts at the statement's first token and raises its errors.
#pragma once

#include <cstdint>

namespace brenvox {

/* DESCRIBE [dbms] DATABASES [[IN] LOCATION value] [INTO cursor]: asks the
   statement's dataserver; its rows arrive into the result cursor. */
std::uintptr_t exec_describe_databases();
/* DESCRIBE OPEN DATABASES [INTO cursor] */
std::uintptr_t exec_describe_open_databases();
/* DESCRIBE TABLES [[OF] alias] [INTO cursor] */
std::uintptr_t exec_describe_tables();
/* DESCRIBE COLUMNS [OF] object [INTO cursor] */
std::uintptr_t exec_describe_columns();
/* DESCRIBE PRIVILEGES [[OF] alias] [INTO cursor] */
std::uintptr_t exec_describe_database_privileges();
/* DESCRIBE COLUMN PRIVILEGES [OF] table [INTO cursor] */
std::uintptr_t exec_describe_column_privileges();
/* DESCRIBE LINKSETS [[OF] alias] [INTO cursor] */
std::uintptr_t exec_describe_linksets();
/* COMMENT ON [COLUMN column | [kind] object] IS text */
std::uintptr_t exec_comment();

}  // namespace brenvox
