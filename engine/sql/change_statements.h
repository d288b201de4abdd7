// The compilers of UPDATE, DELETE and INSERT: each resolves its target
// table, leaves the user's table right to the catalog, compiles the SET
// values, the WHERE condition, the inserted row or the source query, and
// fills the statement record of its kind for the packer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/search_condition.h"
#include "engine/wire/statement_records.h"

namespace brenvox {
struct CursorState;
}  // namespace brenvox

namespace brenvox::sql {

// The active cursor of a WHERE CURRENT OF; null after raising (no such
// symbol, not a cursor, inactive).
using CursorLookup = CursorState* (*)(const char* name);

// The reader stands on the statement's first keyword. False after raising
// (or, for a pass-through database, without raising: see the catalog).
/* UPDATE target SET column = value | NULL {, ...} [WHERE condition | WHERE CURRENT OF cursor] */
bool compile_update_statement(SqlCompiler& c, CursorLookup cursors, UpdateStatement& out);
/* DELETE [FROM] target [WHERE condition | WHERE CURRENT OF cursor] */
bool compile_delete_statement(SqlCompiler& c, CursorLookup cursors, DeleteStatement& out);

// The condition that picks a FOR UPDATE cursor's current row out of the
// table: its primary key's values, or, where one is NULL, every selected
// column that is not NULL. sets are the UPDATE's SET entries (null for a
// DELETE), checked against the cursor's UPDATE OF list. Null after raising.
std::unique_ptr<OptimizerNode> current_of_condition(const TableReference& table, const std::vector<SetEntry>* sets,
                                                    CursorState* cursor);
// What compiling an INSERT ... VALUES yields apart from its values: the
// table, its row layout, the row with every byte not given and the NULLs
// of the VALUES list in place, and which column each value operand fills.
// Another execution of the same text under the same dictionary needs only
// its values filled in (insert_from_shape).
struct InsertShape {
  struct OperandColumn {
    std::uint32_t operand = 0;  // the operand's index in the statement
    std::size_t column = 0;     // index into columns
  };
  std::string database;  // as the statement names it; empty: the current one
  std::shared_ptr<const CatalogTable> table;
  std::vector<ColumnDescriptor> columns;
  InsertRowStatement row;
  std::vector<OperandColumn> values;
  std::uint32_t operand_count = 0;  // every operand of the statement
  std::string returning_cursor;
};

/* INSERT [INTO] target [(column {, column})] (VALUES (value {, value}) [RETURNING [(column {, ...})] [INTO cursor]] | query)
   A VALUES row becomes an InsertRowStatement in the table's row layout,
   a query an InsertQueryStatement. With shape given, a VALUES row also
   fills it. */
bool compile_insert_statement(SqlCompiler& c, StatementRecord& out, InsertShape* shape = nullptr);
// The INSERT that the shape was compiled from, with the operand values of
// this execution; the reader's operands are all taken, and the compiler's
// target and RETURNING cursor are set as compiling sets them. False after
// raising (a value that does not convert).
bool insert_from_shape(SqlCompiler& c, const InsertShape& shape, StatementRecord& out);

// The row of a one-row INSERT into the table, every byte not given, and
// the table's columns laid out as the row holds them. False after raising
// -12244 for a row too large to send.
bool insert_row_node(const CatalogTable& table, std::vector<ColumnDescriptor>& columns, InsertRowStatement& out);
// Stores one value (null: NULL), converted to the column's type, at the
// column's place in the row. A long value is first placed on the
// dataserver through the catalog; without one it must be there already.
// False after raising.
bool insert_fill_column(std::vector<std::uint8_t>& row, const ColumnDescriptor& column, const ValueRecord* value,
                        QueryCatalog* catalog = nullptr);
// Completes the row for sending: its values put into the dataserver's
// byte order when that is not ours (peer_order), and one that is large
// run-length encoded. False after raising -12244.
bool insert_finish_row(InsertRowStatement& statement, const std::vector<ColumnDescriptor>& columns, bool peer_order);

// The row's null-indicator byte of a column that received no value: the
// dataserver applies the column's default.
constexpr std::uint8_t kNotGiven = 3;

}  // namespace brenvox::sql
