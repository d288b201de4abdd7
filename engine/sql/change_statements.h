// The compilers of UPDATE, DELETE and INSERT: each resolves its target
// table, leaves the user's table right to the catalog, compiles the SET
// values, the WHERE condition, the inserted row or the source query, and
// fills the statement record of its kind for the packer.
#pragma once

#include <cstdint>

#include "engine/sql/search_condition.h"
#include "engine/wire/statement_records.h"

namespace brenvox::sql {

// The reader stands on the statement's first keyword. False after raising
// (or, for a pass-through database, without raising: see the catalog).
/* UPDATE target SET column = value | NULL {, ...} [WHERE condition] */
bool compile_update_statement(SqlCompiler& c, UpdateStatement& out);
/* DELETE [FROM] target [WHERE condition] */
bool compile_delete_statement(SqlCompiler& c, DeleteStatement& out);
/* INSERT [INTO] target [(column {, column})] (VALUES (value {, value}) | query)
   A VALUES row becomes an InsertRowStatement in the table's row layout,
   a query an InsertQueryStatement. */
bool compile_insert_statement(SqlCompiler& c, StatementRecord& out);

// The row's null-indicator byte of a column that received no value: the
// dataserver applies the column's default.
constexpr std::uint8_t kNotGiven = 3;

}  // namespace brenvox::sql
