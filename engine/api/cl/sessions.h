// Sessions: creation, reset, close and end; the session table; program
// start; the engine proper, which runs from the first session to the last.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

struct SessionRecord;
struct ProgramFrame;


// A new session for the caller; 0 with its slot, or an error and its origin.
ErrorCode session_create(std::int16_t* slot, const char* user, const char* password, const char* connect,
                         const char* host, std::int16_t* origin);
// Resets the session's program; the session stays usable.
void session_reset(SessionRecord* s);
// Ends the session in the slot (the engine stops after the last one).
ErrorCode end_session(std::int16_t slot);
// 0, err::kInvalidSession or err::kSessionRange.
ErrorCode check_session_number(std::int32_t slot);
SessionRecord* session_at(std::int32_t slot);

// Makes the submitted frame the running program (state running).
ErrorCode select_session_program(SessionRecord* s);
// Restarts the program of the frame on top of the current session's stack.
void restart_session_program();
// Runs the session's program to its end, discarding its output.
std::int16_t drain_session(SessionRecord* s);


// Ends every session and forgets the engine state (library detach, tests).
void engine_shutdown_all();

}  // namespace brenvox
