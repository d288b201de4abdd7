// The data-definition changes of tables, domains, keys and indexes, each
// run by the common definition path inside one backend transaction:
// CREATE TABLE (packed, kind 25), ALTER TABLE (27), CREATE DOMAIN (23),
// CREATE KEY (33), CREATE INDEX (37), DROP of any object kind (24 to 45)
// and RENAME (47).
#pragma once

#include "dataserver/server/definition_handlers.h"

namespace dataserver {

DefinitionOutcome create_table_change(DefinitionRequest& request);
DefinitionOutcome alter_table_change(DefinitionRequest& request);

}  // namespace dataserver
