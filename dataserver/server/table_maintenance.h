// The table maintenance requests, run by the common definition path inside
// one backend transaction, each checking the user's rights itself:
//   REORG (28): rebuilds the table's indexes and its planner statistics;
//     its owner or an administrator.
//   BACKUP (29): a consistent copy of the table's rows into a new file of
//     the data folder's "backups" folder, named by the server; the select
//     right, then its owner or an administrator.
//   CHECK (30): the backend's integrity check of the table's rows against
//     its indexes, keys and constraints; -11005 when it finds a fault; the
//     select, update and delete rights.
//   OPEN (31): the rights the access asks for (read only: select; update
//     or import: one of insert, update and delete). The backend locks the
//     whole file per transaction, so no table lock is kept.
//   CLOSE (32): the table exists.
// A REORG names its database, creator and table instead of numbers, and
// may name a database the client has not opened.
#pragma once

#include <vector>

#include "dataserver/server/definition_handlers.h"

namespace dataserver {

DefinitionOutcome reorg_table_change(DefinitionRequest& request);
DefinitionOutcome backup_table_change(DefinitionRequest& request);
DefinitionOutcome check_table_change(DefinitionRequest& request);
DefinitionOutcome open_table_change(DefinitionRequest& request);
DefinitionOutcome close_table_change(DefinitionRequest& request);

// The database a REORG record names (its name must be valid); null when it
// does not open.
DatabaseHandle* reorg_database(ServerConnection& connection, const std::vector<std::uint8_t>& record);

}  // namespace dataserver
