// The interpreter loop: runs the current session's program in time slices
// inside the API calls that give it time.
#pragma once

#include <cstdint>

#include "engine/interp/node_operands.h"

namespace brenvox {

struct SessionRecord;
struct ValueRecord;

// Process-wide interpreter state; valid for the current session only.
struct InterpState {
  std::uint16_t line = 0;
  const std::uint8_t* token = nullptr;  // position in the current code stream
  StatementNode* node = nullptr;
  std::uint32_t stop = 0;
  std::uint32_t nested = 0;
};
extern InterpState g_interp;

using NodeHandler = StatementNode* (*)();
extern NodeHandler g_node_kinds[32];

// Runs the current session for at most budget_ms (see the run flags).
void run_program(std::uint32_t budget_ms);
// Gives one session other than caller a slice that ends at deadline.
void run_sessions_slice(SessionRecord* caller, std::uint32_t deadline);
// Ends the current session's program and frees its run-time state.
void end_program();
// Frees what an ended program left: symbol frames, arguments, frames.
void program_cleanup(SessionRecord* s);
// The running format copy follows the session whose statements run: copied
// at a slice start unless it already holds this session's current block.
void use_session_format(SessionRecord* s);
// The session's format block changed (applied at once when it runs).
void format_changed(SessionRecord* s);
// Hands control back after the current statement.
void request_stop();
// A statement sent a request to a dataserver: 1 the program now waits,
// 0 refused (inside an output conversion).
int request_stop_or_error();

}  // namespace brenvox
