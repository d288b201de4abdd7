// The changes of a database's users, groups and grants on the common
// data-definition path: ADD, ALTER and REMOVE USER, group membership,
// CREATE and DROP GROUP, GRANT and REVOKE. Each checks the requesting
// user's standing in the database itself; logins and passwords (salted
// hashes only) change in the server catalog.
#pragma once

#include "dataserver/server/definition_handlers.h"

namespace dataserver {

DefinitionOutcome add_user_change(DefinitionRequest& request);
DefinitionOutcome alter_user_change(DefinitionRequest& request);
DefinitionOutcome remove_user_change(DefinitionRequest& request);
DefinitionOutcome group_membership_change(DefinitionRequest& request);
DefinitionOutcome create_group_change(DefinitionRequest& request);
DefinitionOutcome drop_group_change(DefinitionRequest& request);
DefinitionOutcome privilege_change(DefinitionRequest& request);

}  // namespace dataserver
