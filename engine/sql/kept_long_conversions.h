#pragma once

#include <cstddef>

#include "engine/wire/type_word.h"

namespace brenvox {
struct OpenDatabaseEntry;
struct ValueRecord;
}  // namespace brenvox

namespace brenvox::sql {

// Long values an INSERT makes itself, converting an operand (a text put
// into a LONGCHAR column, a LONGBIN made hexadecimal digits or back), kept
// between the runs of the statement so that a large one goes up one
// segment per run, as long operands do. The
// statement compiles again on every run; the n-th conversion of a compile
// finds the value the earlier runs made from the same operand. Each
// session keeps the values of the one statement it runs.

// The session's statement now running: values kept for another one are
// let go.
void converted_long_values_attach(const void* session, const void* statement);
// Lets go of the session's kept values (their local bytes; what went up
// stays with the dataserver's connection).
void converted_long_values_drop(const void* session);
// Forgets every kept value without letting go: the large objects are gone.
void converted_long_values_forget();

// The value conversion number n of the session's compile gives for target,
// a new value: the kept one when it was made from the same operand, else a
// new conversion, kept when keep is set and it is long enough to go up by
// segments. A null session keeps nothing. Null after raising.
ValueRecord* converted_long_value(const void* session, std::size_t n, TypeWord target, const ValueRecord* operand,
                                  bool keep);

enum class KeptSegment { sent, none_needed, failed };
// Sends one segment of the session's first kept value that the database
// does not hold yet; a failure is raised.
KeptSegment send_converted_segment(const void* session, const OpenDatabaseEntry* database);

}  // namespace brenvox::sql
