// Program frames: a program's submitted text and its compiled statements.
#pragma once

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

struct ProgramFrame;
struct SessionRecord;
struct ValueRecord;
using TypeWord = std::uint32_t;

// A zeroed frame with the name (at most 31 characters); null when memory
// runs out.
ProgramFrame* new_program_frame(const char* name);
// Frees the frame with its text chain and compiled program.
void free_program_frame(ProgramFrame* frame);
// Frees the submitted text chain only.
void free_submitted_text(ProgramFrame* frame);
// The frames on the session's stack.
std::uint32_t program_frame_count(const SessionRecord* s);
// Pushes a new frame on the current session's stack: 1, or 0.
int push_program_frame(const char* name);
void pop_program_frame();

// Appends text (length < 0: up to the zero byte). 0 or -10112.
ErrorCode submit_append_text(SessionRecord* s, ProgramFrame* frame, const char* text, std::int64_t length);
// Appends or extends a typed value (flags: 4 NULL, 8 continued) and logs
// it to the API log once it is complete. 0 or an error.
ErrorCode submit_append_item(SessionRecord* s, ProgramFrame* frame, TypeWord type, std::uint32_t length,
                             std::uint32_t flags, const void* data);
// Logs the value sent in pieces once it is complete: after its last piece,
// or when the caller goes on with other text or values or starts the
// program without sending one.
void log_unfinished_value(SessionRecord* s, ProgramFrame* frame);

// Compiles a frame's submitted text for the session: 0 or the first error.
ErrorCode compile_frame(SessionRecord* s, ProgramFrame* frame);
// Compiles into the frame the one statement that reads the named cursor
// (empty: the current one) to its end for the cursor API; the frame's
// submitted text stays for a later program. 0 or the compile error.
ErrorCode compile_cursor_fragment(SessionRecord* s, ProgramFrame* frame, const char* cursor_name);

}  // namespace brenvox
