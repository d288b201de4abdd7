// The run time of the SELECT statement: the interpreter's handler of its
// opcode, which hands the statement's tokens and operand values to the SQL
// compiler and the result to the statement's cursor.
#pragma once

#include <cstdint>

#include "engine/sql/statement_tokens.h"
#include "engine/wire/statement_records.h"

namespace brenvox {

struct DbmsConnection;
struct OpenDatabaseEntry;
struct SymbolRecord;
namespace sql {
struct CompiledSelect;
}
struct ValueRecord;

// The value of the DAL variable a name in an SQL statement stands for, or
// null: cursors and routines are not values.
const ValueRecord* sql_variable_value(const char* name);
// The interpreter's own type reader (a cast's type), run at the SQL
// reader's position.
TypeWord read_type_at(sql::StatementTokens::Position& at);

// Packs the statement into a request message and queues it on the
// connection, the cursor's symbol (or none) receiving its rows. False
// after raising.
bool queue_statement_request(DbmsConnection* connection, std::uint32_t database_id, StatementRecord& statement,
                             std::uint32_t reply_size, SymbolRecord* symbol);

// Binds a new cursor with the select's result columns to the symbol and
// answers the select on the client or queues it on the database's
// connection, whose rows then arrive into that cursor. False after raising.
bool select_into_cursor(SymbolRecord* symbol, const OpenDatabaseEntry* database, sql::CompiledSelect& select);

// Statement handler of SELECT; 0 when the statement is done (answered,
// queued or failed with a raised error), or the DBMS connection to which
// the statement goes as text (its dataserver keeps no client-side
// dictionary).
std::uintptr_t exec_select();

}  // namespace brenvox
