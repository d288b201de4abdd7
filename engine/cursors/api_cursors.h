// API cursors: the cursors a caller of the cursor API (brenvox/xcl.h)
// holds by id, and the ones printed cursor values hand out. Each session
// keeps a table of them, made with its first API cursor and freed with its
// last; an id is the slot with a check number from one process-wide
// counter, so an id of a freed cursor never reaches a newer one in the
// same slot. An API cursor holds one reference on a shared CursorState and
// one binding per column of it. Everything runs under the busy flag, on
// the current session.
#pragma once

#include "engine/include/brenvox/xcl.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/values/conversion_routine.h"

namespace brenvox {

struct CursorState;
struct SessionRecord;

// Rewrites a fetched value in place: (length, scale, buffer).
using PostFixRoutine = ErrorCode (*)(std::uint32_t length, unsigned scale, std::uint8_t* buffer);

// Where one column's values go. target is the wanted type (for a binding
// a user routine serves, the caller's descriptor as given); exactly one of
// conversion and user_routine is set while the column is bound.
struct XclColumnBinding {
  XclTypeDescriptor target{};
  std::uint8_t* buffer = nullptr;   // null: the column is not bound
  std::int32_t buffer_stride = 0;   // XCL_POINTER_ARRAY: buffer walks an array of row pointers
  std::uint8_t* indicator = nullptr;
  std::int32_t indicator_width = 0;
  std::int32_t indicator_stride = 0;
  ConversionRoutine conversion = nullptr;
  XclConversionRoutine user_routine = nullptr;
  PostFixRoutine post_fix = nullptr;
};

constexpr std::size_t kXclNameBuffer = 32;
constexpr char kPrintedCursorName[] = "?";

struct XclCursor {
  std::uint16_t slot = 0;
  std::uint16_t check = 0;
  char name[kXclNameBuffer] = {};
  std::uint32_t expiry = 0;  // tick after which the cursor may be freed; 0 never
  CursorState* cursor = nullptr;
  std::vector<XclColumnBinding> bindings;  // one per column, hidden ones included

  XclCursorId id() const { return (XclCursorId{check} << 16) | slot; }
};

struct XclCursorTable {
  std::vector<XclCursor*> slots;
  std::uint16_t in_use = 0;
};

// The name of the hidden cursor variable through which a printed cursor
// (which has no variable of its own) asks the dataserver for its rows: a
// name no DAL program can write, one per API cursor.
std::string printed_cursor_variable(const XclCursor& cursor);

// A new API cursor of the current session for the state, holding one more
// reference on it, with a binding per column; null after raising -10112.
XclCursor* xcl_cursor_new(CursorState* cursor, const char* name);
// Drops the cursor's reference on its state and frees it and its slot;
// the table goes with the last cursor.
void xcl_cursor_free(XclCursor* cursor);
// Every API cursor of the current session (the session is closing).
void xcl_cursor_free_all();
// The current session's cursors whose expiry has come (a program starts).
void xcl_cursor_expire();
// The current session's API cursor of an id, or null.
XclCursor* xcl_cursor_find(XclCursorId id);

// The tick the expiry is measured in; tests put a clock of their own.
using XclClock = std::uint32_t (*)();
void xcl_set_clock(XclClock clock);
std::uint32_t xcl_clock_now();

// A printed cursor lives this long unless it is fetched from.
constexpr std::uint32_t kPrintedCursorLifeMs = 120000;

}  // namespace brenvox
