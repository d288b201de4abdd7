// The SERVER and TRANSACTION statements, which reach the server as token
// text: what this server does for each, for its administrators only.
// CHECKPOINT writes every database's log back into its file, COMMENT notes
// a text in the server's log, SERVER TIME answers the server's clock (into
// a variable with RETURNING), SERVER SHUTDOWN ends the serving process and
// SERVER RESTORE puts a table's rows back from a backup (table_restore.h);
// the others (CRASH, DOWN, ERROR, RESTART) have no meaning for this server
// and are refused as not implemented.
#pragma once

#include <vector>

#include "dataserver/server/reply_writer.h"
#include "engine/wire/token_text.h"

namespace dataserver {

class ServerConnection;

// Whether the statement's first word is SERVER or TRANSACTION.
bool is_admin_statement(const std::vector<brenvox::wire::TextToken>& tokens);
Reply handle_admin_statement(ServerConnection& c, const std::vector<brenvox::wire::TextToken>& tokens);

}  // namespace dataserver
