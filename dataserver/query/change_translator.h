// Turns packed UPDATE, DELETE and INSERT statements into one parametrised
// SQLite statement each, through the same expression writer and storage
// rules as SELECT: SET values and WHERE conditions become SQL over the
// target table, a one-row INSERT's row is read column by column from the
// table's stored row layout (a column not given takes its catalog default
// for the inserting user_name, or is left out), and INSERT ... SELECT becomes INSERT
// over the translated query.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/query/query_translator.h"
#include "engine/wire/statement_records.h"

namespace dataserver::query {

struct TranslatedChange {
  std::string sql;
  std::vector<BoundValue> parameters;  // ?1, ?2, ... in order
  brenvox::ObjectKey target = 0;
  std::vector<brenvox::ObjectKey> tables_read;  // every other table the statement reads
};

// The statement must be an UPDATE, DELETE or INSERT on the open database db
// (whose server number is database). False with the error for a record
// this translator cannot express or that disagrees with the catalog.
bool translate_change(sqlite3* db, catalog::TableCache& tables, std::uint32_t database,
                      const brenvox::StatementRecord& statement, const std::string& user_name,
                      TranslatedChange* out, TranslationError* error);

}  // namespace dataserver::query
