// The run time of the SELECT statement: the interpreter's handler of its
// opcode, which hands the statement's tokens and operand values to the SQL
// compiler and the result to the statement's cursor.
#pragma once

#include <cstdint>

namespace brenvox {

// Statement handler of SELECT; 0 when the statement is done (answered,
// queued or failed with a raised error), or the DBMS connection to which
// the statement goes as text (its dataserver keeps no client-side
// dictionary).
std::uintptr_t exec_select();

}  // namespace brenvox
