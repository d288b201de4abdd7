// The server's side of the definitions of defaults, rules, views and
// system variables, and of SET VARIABLE. Each define_* call runs inside
// the caller's data-definition transaction on the database's handle: it
// checks the user's rights on what the object uses, translates what the
// backend keeps (a view's query, a rule's condition), and adds the object
// to the catalog. The request's fixed fields are read in the client's
// byte order; values are taken only from a client of the server's own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "dataserver/server/reply_writer.h"
#include "engine/wire/data_definition_records.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver {

class ServerConnection;
class DatabaseHandle;

// The new object's key, or the refusal to answer with (the caller rolls
// its transaction back).
struct Definition {
  brenvox::wire::ObjectKey key = 0;
  std::optional<Reply> refusal;
};

// CREATE DEFAULT and CREATE VARIABLE travel as plain records: the
// statement's fixed bytes hold everything.
Definition define_default(ServerConnection& c, DatabaseHandle& h, const brenvox::DataDefinitionStatement& s);
Definition define_variable(ServerConnection& c, DatabaseHandle& h, const brenvox::DataDefinitionStatement& s);
// CREATE RULE and CREATE VIEW carry their condition or query packed.
Definition define_rule(ServerConnection& c, DatabaseHandle& h, const brenvox::DataDefinitionStatement& s);
Definition define_view(ServerConnection& c, DatabaseHandle& h, const brenvox::DataDefinitionStatement& s);

// SET VARIABLE: a request of its own, answered at once.
Reply handle_set_variable(ServerConnection& c, std::span<const std::uint8_t> message);

}  // namespace dataserver
