// The run time of the SELECT statement: the interpreter's handler of its
// opcode, which hands the statement's tokens and operand values to the SQL
// compiler and the result to the statement's cursor.
#pragma once

#include <cstdint>

#include "engine/wire/statement_records.h"

namespace brenvox {

struct DbmsConnection;
struct SymbolRecord;
struct ValueRecord;

// The value of the DAL variable a name in an SQL statement stands for, or
// null: cursors and routines are not values.
const ValueRecord* sql_variable_value(const char* name);

// Packs the statement into a request message and queues it on the
// connection, the cursor's symbol (or none) receiving its rows. False
// after raising.
bool queue_statement_request(DbmsConnection* connection, std::uint32_t database_id, StatementRecord& statement,
                             std::uint32_t reply_size, SymbolRecord* symbol);

// Statement handler of SELECT; 0 when the statement is done (answered,
// queued or failed with a raised error), or the DBMS connection to which
// the statement goes as text (its dataserver keeps no client-side
// dictionary).
std::uintptr_t exec_select();

}  // namespace brenvox
