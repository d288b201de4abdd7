// SERVER RESTORE: a table's rows put back from a copy BACKUP TABLE wrote.
//   SERVER RESTORE [IN] LOCATION database, table [, creator] [FROM copy];
// The copy is one of the files the server itself wrote into its data
// folder's backups folder for that database and table, named by the file
// name BACKUP gave it (FROM), or else the newest of them; no other path is
// taken. The table keeps its definition; its rows become the copy's, in one
// transaction, when the copy's columns are still the table's. The creator
// defaults to the user, as for REORG. PARTIAL and UNTIL ask for a roll
// forward through a log this server does not keep: refused as not
// implemented. The caller has checked that the user is a server
// administrator.
#pragma once

#include <vector>

#include "dataserver/server/reply_writer.h"
#include "engine/wire/token_text.h"

namespace dataserver {

class ServerConnection;

Reply restore_table(ServerConnection& c, const std::vector<brenvox::wire::TextToken>& tokens);

}  // namespace dataserver
