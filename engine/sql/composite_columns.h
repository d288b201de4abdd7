// The composite column of CREATE TABLE and ALTER TABLE ADD: a name for a
// list of the table's simple columns, optionally typed by a composite
// domain.
#pragma once

#include <vector>

#include "engine/dictionary/session_databases.h"
#include "engine/wire/data_definition_records.h"
#include "engine/wire/dictionary_views.h"

namespace brenvox {

// Reads "(" member {"," member} ")" [domain] after the composite column's
// name at the token pointer. A member already declared must be a simple
// column (of the domain's component type when there is a domain); a new
// member needs the domain and is appended to columns as a simple column
// typed by its component. On success the composite entry, with its
// members' positions in columns, is filled in. False after raising.
bool parse_composite_column(const OpenDatabaseEntry& database, std::vector<TableColumnEntry>& columns,
                            TableColumnEntry* composite);

// The same for a composite column added to an existing table, whose
// members must all be columns of the table already; their column numbers
// come back in members. False after raising.
bool parse_added_composite_column(const OpenDatabaseEntry& database, const wire::RecordView& table,
                                  TableColumnEntry* composite, std::vector<std::uint16_t>* members);

}  // namespace brenvox
