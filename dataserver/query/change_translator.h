// Turns packed UPDATE, DELETE and INSERT statements into one parametrised
// SQL statement each, in the database's dialect, through the same expression writer and storage
// rules as SELECT: SET values and WHERE conditions become SQL over the
// target table, a one-row INSERT's row is read column by column from the
// table's stored row layout (a column not given takes its catalog default
// for the inserting user_name, or is left out), and INSERT ... SELECT becomes INSERT
// over the translated query, with the same defaults for the columns it
// does not name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/query/query_translator.h"
#include "dataserver/store/backend.h"
#include "engine/wire/statement_records.h"

namespace dataserver::query {

struct TranslatedChange {
  std::string sql;
  std::vector<BoundValue> parameters;  // the statement's parameters 1, 2, ... in order
  brenvox::ObjectKey target = 0;
  std::vector<brenvox::ObjectKey> tables_read;  // every other table the statement reads
  std::vector<std::uint16_t> columns_written;    // UPDATE's SET columns, INSERT's given ones (1-based)
  // Counters that the SQL numbers rows from without moving them on: after
  // the statement, each takes as many values as it inserted rows.
  std::vector<std::uint32_t> counters_to_advance;
  // For a change limited to its user's rows: the SELECT, with parameters
  // of its own, that finds a row of another user the change would touch.
  std::string foreign_row_sql;
  std::vector<BoundValue> foreign_row_parameters;
};

// The rows of a table whose owner column (a simple column's number) names
// the user: the only rows that user may change or delete.
struct OwnRows {
  std::uint16_t owner_column = 0;
  std::string user;
};

// The statement must be an UPDATE, DELETE or INSERT on the open database db
// (whose server number is database). False with the error for a record
// this translator cannot express or that disagrees with the catalog.
bool translate_change(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                      const brenvox::StatementRecord& statement, const std::string& user_name,
                      TranslatedChange* out, TranslationError* error, const SqlDialect& dialect = sqlite_dialect());

// The same, telling how the translation used the statement's literals.
bool translate_change(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                      const brenvox::StatementRecord& statement, const std::string& user_name,
                      TranslatedChange* out, TranslationError* error, const SqlDialect& dialect, LiteralUse* use);

// An UPDATE or DELETE limited to the user's own rows: its SQL touches no
// other row, and foreign_row_sql finds one it would have touched.
bool translate_own_rows_change(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                               const brenvox::StatementRecord& statement, const OwnRows& own, TranslatedChange* out,
                               TranslationError* error, const SqlDialect& dialect = sqlite_dialect());

// The SELECT that reads the RETURNING columns of a one-row INSERT back
// from the row it inserted (its row identifier bound as parameter 1), and their row layout in
// the client's form.
struct ReturningRead {
  std::string sql;
  std::vector<brenvox::ColumnDescriptor> columns;
  std::uint32_t row_length = 0;
};
bool translate_returning(store::Connection* db, catalog::TableCache& tables, std::uint32_t database,
                         const brenvox::InsertRowStatement& insert, ReturningRead* out, TranslationError* error,
                         const SqlDialect& dialect = sqlite_dialect());

}  // namespace dataserver::query
