// The interpreter loop: runs the current session's program in time slices
// inside the API calls that give it time.
#pragma once

#include <cstdint>

#include "engine/interp/node_operands.h"
#include "engine/session/engine_state.h"

namespace brenvox {

struct SessionRecord;
struct ValueRecord;
struct SymbolRecord;

using NodeHandler = StatementNode* (*)();
extern NodeHandler g_node_kinds[32];

// Runs the current session for at most budget_ms (see the run flags).
void run_program(std::uint32_t budget_ms);
// Gives one session other than caller a slice that ends at deadline.
void run_sessions_slice(SessionRecord* caller, std::uint32_t deadline);
// Runs a DAL procedure to its end on value (consumed) for output
// conversion; its result, or null when the program is not running or
// stopped inside it.
ValueRecord* run_procedure_nested(SymbolRecord* procedure, ValueRecord* value);
// Ends the current session's program and frees its run-time state.
void end_program();
// Frees what an ended program left: symbol frames, arguments, frames.
void program_cleanup(SessionRecord* s);
// The running format copy follows the session whose statements run: copied
// at a slice start unless it already holds this session's current block.
void use_session_format(SessionRecord* s);
// The session's format block changed: applied at once when it runs, except
// for the fields that wait for the next refresh (hexadecimal bytes, numbers
// justified left, boolean flags), which keep their running value.
void format_changed(SessionRecord* s);
// Only those waiting fields changed: the running copy takes them when the
// session's statements next start or resume.
void format_changed_at_refresh(SessionRecord* s);
// Hands control back after the current statement.
void request_stop();
// A statement sent a request to a dataserver: 1 the program now waits,
// 0 refused (inside an output conversion).
int request_stop_or_error();

}  // namespace brenvox
