// The handle table of cursor states. Programs keep a cursor in 4 bytes (a
// cursor symbol's field, a CURSOR value's data), so they hold a handle, not
// a pointer: a slot number with a generation, so that a stale handle of a
// freed state never reaches a newer one. The table also lets a closing
// connection find every live state. Process-wide, used only under the
// engine's busy flag.
#pragma once

#include <cstdint>

namespace brenvox {

struct CursorState;

// A handle for the state (never 0), or 0 when the table cannot grow.
std::uint32_t cursor_handle_new(CursorState* cursor);
// Frees the handle's slot; later lookups of it find nothing.
void cursor_handle_free(std::uint32_t handle);
// The live state of a handle, or null for 0, a freed or an unknown handle.
CursorState* cursor_from_handle(std::uint32_t handle);
// Calls routine on every live state.
void cursor_handles_walk(void (*routine)(CursorState* cursor, const void* context), const void* context);

}  // namespace brenvox
