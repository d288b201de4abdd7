// The steps every cursor API call shares: finding the session of a handle,
// recording a failure in its API error record, finding an API cursor by
// id, and running the session's program through the item call with a
// time limit.
#pragma once

#include "engine/include/brenvox/xcl.h"

#include <cstdint>

#include "engine/base/error_codes.h"

namespace brenvox {

struct SessionRecord;
struct XclCursor;

namespace xcl {

// The handle's session, made the current one, with the failure of an
// earlier API call cleared (a program's error stays); null after recording
// -12898 in the process's API error record.
SessionRecord* session_for(std::int32_t handle);
// Records {not detailed, origin client, code, code2} for the session; -1.
std::int16_t fail(SessionRecord* s, ErrorCode code, ErrorCode code2 = 0);
// The session's API cursor of the id; null after recording -12480.
XclCursor* cursor_for(SessionRecord* s, XclCursorId id);
// A caller's time limit as the item call takes it: above 32767 no limit,
// else the low 16 bits as a signed number.
std::int16_t item_wait(std::int32_t limit);
// Runs the session's program through the item call: -2 when it has ended
// without error, else what the item call answers (0 or 1 an item waits,
// -5 not finished in time, -1 an error).
std::int16_t run_program(std::int32_t handle, std::int16_t wait);

}  // namespace xcl
}  // namespace brenvox
