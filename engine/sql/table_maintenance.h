// The table maintenance statements. Each handler starts at the statement's
// first token; it answers 0 when the statement is done (the server
// answered, or an error was raised), or the DBMS connection to which the
// whole statement goes as text when its database keeps no client-side
// dictionary.
#pragma once

#include <cstdint>

namespace brenvox {

/* REORG TABLE [database !] [creator .] table */
std::uintptr_t exec_reorg();
/* BACKUP TABLE table */
std::uintptr_t exec_backup_table();
/* CHECK TABLE table */
std::uintptr_t exec_check_table();
/* OPEN TABLE table [FOR [PROTECTED | SHARED | EXCLUSIVE] [READONLY | UPDATE | IMPORT]] */
std::uintptr_t exec_open_table();
/* CLOSE TABLE table */
std::uintptr_t exec_close_table();

}  // namespace brenvox
