// Statements that a dataserver interprets itself are sent to it as token
// text rebuilt from their code streams, with the program's current values
// in place of placeholders and variables.
#pragma once

namespace brenvox {

struct DbmsConnection;

// Rebuilds the current node's statement and queues it on the connection;
// 1 when the request went out. Without a connection it raises -12152.
int statement_to_server(DbmsConnection* connection);

}  // namespace brenvox
