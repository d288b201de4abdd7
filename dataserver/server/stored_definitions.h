// The data-definition changes of defaults, rules, views and system
// variables, each run by the common definition path inside one backend
// transaction: CREATE DEFAULT (kind 35), CREATE RULE (39, packed), CREATE
// VIEW (41, packed) and CREATE VARIABLE, COUNTER and COLLATING SEQUENCE
// (43). Each checks the user's rights on what the object uses, translates
// what the backend keeps (a view's query, a rule's condition) and adds the
// object to the catalog; values are taken only from a client of the
// server's own byte order. SET VARIABLE is a request of its own.
#pragma once

#include <cstdint>
#include <span>

#include "dataserver/server/definition_handlers.h"
#include "dataserver/server/reply_writer.h"

namespace dataserver {

DefinitionOutcome create_default_change(DefinitionRequest& request);
DefinitionOutcome create_rule_change(DefinitionRequest& request);
DefinitionOutcome create_view_change(DefinitionRequest& request);
DefinitionOutcome create_variable_change(DefinitionRequest& request);

// SET VARIABLE: answered at once.
Reply handle_set_variable(ServerConnection& c, std::span<const std::uint8_t> message);

}  // namespace dataserver
