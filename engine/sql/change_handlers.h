// The run time of UPDATE, DELETE and INSERT: the interpreter's handlers of
// their opcodes, which hand the statement's tokens and operand values to
// the SQL compiler and queue the record to the statement's database, whose
// answer sets $rowsaffected.
#pragma once

#include <cstdint>

namespace brenvox {

// Statement handlers; 0 when the statement is done (queued or failed with
// a raised error), or the DBMS connection to which the statement goes as
// text (its dataserver keeps no client-side dictionary).
std::uintptr_t exec_update();
std::uintptr_t exec_delete();
std::uintptr_t exec_insert();

}  // namespace brenvox
