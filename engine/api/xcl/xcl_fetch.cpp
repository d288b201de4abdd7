// Fetching rows of an API cursor into the caller's bound buffers: the move
// through the cursor state, the conversion of each bound column, the length
// indicators, and the program that brings the next block of rows when the
// cursor has passed the rows it holds.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/api/cl/sessions.h"
#include "engine/api/xcl/xcl_calls.h"
#include "engine/api/xcl/xcl_session.h"
#include "engine/base/error_codes.h"
#include "engine/cursors/api_cursors.h"
#include "engine/cursors/cursor_handles.h"
#include "engine/cursors/cursor_movement.h"
#include "engine/cursors/cursor_state.h"
#include "engine/interp/frames.h"
#include "engine/session/session.h"
#include "engine/session/symbols.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr std::int16_t kProgramEnded = -2;
constexpr std::int16_t kNotInTime = -5;
constexpr std::int16_t kNoLimit = -1;
constexpr std::int16_t kNoWait = -2;
constexpr std::int32_t kNullLength = -1;
constexpr std::uint32_t kMsPerHundredth = 10;
constexpr char kFetchFrameName[] = "API";

// The place of the index-th row of this call in a binding's buffer. Every
// call starts from the bound address, so the caller's array is never walked
// past the rows one call asks for.
std::uint8_t* row_place(std::uint8_t* base, std::int32_t stride, std::int32_t index) {
  if (stride == XCL_POINTER_ARRAY) {
    std::uint8_t* place = nullptr;
    std::memcpy(&place, base + static_cast<std::size_t>(index) * sizeof place, sizeof place);
    return place;
  }
  return base + static_cast<std::ptrdiff_t>(index) * stride;
}

void write_indicator(std::uint8_t* place, std::int32_t width, std::int32_t length) {
  switch (width) {
    case 1: {
      const std::uint8_t v = length < 0 ? 0xFF : static_cast<std::uint8_t>(std::min(length, 254));
      *place = v;
      break;
    }
    case 2: {
      const std::uint16_t v = length < 0 ? 0xFFFF : static_cast<std::uint16_t>(std::min(length, 65534));
      std::memcpy(place, &v, sizeof v);
      break;
    }
    case 4:
      std::memcpy(place, &length, sizeof length);
      break;
    default:
      break;
  }
}

// The column as a user routine sees its source.
XclTypeDescriptor source_descriptor(const ColumnDescriptor& c) {
  XclTypeDescriptor d{};
  d.length = type_logical_length(c.type);
  d.type = static_cast<std::int16_t>(dal_type_of_word(c.type));
  d.scale = static_cast<std::int16_t>(type_scale(c.type));
  return d;
}

// A routine's code as the call answers it: 0 or the truncation warning
// (status 1) go on, anything else fails the fetch.
bool accept_code(ErrorCode code, std::int32_t* status) {
  if (code == err::kValueTruncated) *status = 1;
  return code == 0 || code == err::kValueTruncated;
}

// Converts one value of the row into its binding's place; the length
// produced in *length (-1 for NULL). 0, or -1 with the failure recorded.
std::int16_t deliver_column(std::int32_t handle, SessionRecord* s, const ColumnDescriptor& c,
                            XclColumnBinding& b, const std::uint8_t* row, std::uint8_t* target,
                            std::int32_t* length, std::int32_t* status) {
  const bool null = row[c.null_offset] != 0;
  const std::uint8_t* source = row + c.data_offset;
  const std::uint32_t source_length = type_length(c.type);
  if (b.user_routine) {
    XclTypeDescriptor from = source_descriptor(c);
    std::uint32_t produced = b.target.length;
    // The post-fix works on a copy: the cursor's row stays as received, so
    // a row read again is rewritten once, not twice.
    std::vector<std::uint8_t> value;
    if (!null) {
      value.assign(source, source + source_length);
      if (b.post_fix) b.post_fix(source_length, type_scale(c.type), value.data());
    }
    const std::uint16_t r = b.user_routine(handle, null ? nullptr : value.data(), &from, target, &b.target, &produced);
    if (!accept_code(static_cast<ErrorCode>(r), status))
      return xcl::fail(s, static_cast<ErrorCode>(r), err::kUserConversion);
    *length = null ? kNullLength : static_cast<std::int32_t>(produced);
    return 0;
  }
  if (null) {
    *length = kNullLength;
    return 0;
  }
  std::uint32_t produced = b.target.length;
  ErrorCode r = b.conversion(&produced, static_cast<unsigned>(b.target.scale), target, source_length,
                             type_scale(c.type), source);
  if (!accept_code(r, status)) return xcl::fail(s, r);
  if (b.post_fix) {
    r = b.post_fix(std::min(b.target.length, produced), static_cast<unsigned>(b.target.scale), target);
    if (!accept_code(r, status)) return xcl::fail(s, r);
  }
  *length = static_cast<std::int32_t>(produced);
  return 0;
}

// Every bound visible column of the current row, into the index-th place of
// each binding. 0, or -1 with the failure recorded; the columns already
// written stay written.
std::int16_t deliver_row(std::int32_t handle, SessionRecord* s, XclCursor& x, std::int32_t index,
                         std::int32_t* status) {
  ErrorCode error = 0;
  const std::uint8_t* row = cursor_current_row(x.cursor, &error);
  if (!row) return xcl::fail(s, error);
  for (std::uint16_t i = 0; i < x.cursor->visible_columns(); ++i) {
    XclColumnBinding& b = x.bindings[i];
    if (!b.buffer) continue;
    std::uint8_t* target = row_place(b.buffer, b.buffer_stride, index);
    std::uint8_t* indicator = b.indicator ? row_place(b.indicator, b.indicator_stride, index) : nullptr;
    std::int32_t length = 0;
    if (deliver_column(handle, s, x.cursor->columns[i], b, row, target, &length, status) != 0) return -1;
    if (indicator) write_indicator(indicator, b.indicator_width, length);
  }
  return 0;
}

// The program that brings more rows reads the cursor variable of the API
// cursor's name; it serves only while that variable still holds the API
// cursor's state. Otherwise the fetch would wait for rows that never come.
bool variable_holds(const XclCursor& x, const char* name) {
  const SymbolRecord* symbol = symbol_find(false, name);
  return symbol && (symbol->kind & kSymCursor) && cursor_from_handle(symbol->cursor) == x.cursor;
}

// A printed cursor has no variable: it gets a hidden one holding its state,
// through which its rows still on the dataserver are asked for. False
// after raising the error.
bool printed_cursor_holder(const XclCursor& x, const std::string& name) {
  if (variable_holds(x, name.c_str())) return true;
  SymbolRecord* symbol = symbol_find(true, name.c_str());
  if (!symbol) symbol = symbol_declare_object(true, name.c_str(), 0);
  if (!symbol) return false;
  cursor_close(symbol, true);
  cursor_attach(symbol, x.cursor);
  return true;
}

// Starts the program that brings the cursor's next rows. 0, or -1 with the
// failure recorded.
std::int16_t start_fetch_program(SessionRecord* s, const XclCursor& x) {
  const bool printed = std::strcmp(x.name, kPrintedCursorName) == 0;
  const std::string name = printed ? printed_cursor_variable(x) : std::string(x.name);
  if (printed ? !printed_cursor_holder(x, name) : !variable_holds(x, x.name))
    return xcl::fail(s, err::kCursorInactive);
  s->api.detailed = 0;
  s->api.code = 0;
  s->api.code2 = 0;
  s->error.final_error = 0;
  s->error.code = 0;
  s->error.code2 = 0;
  if (!s->submitted && !(s->submitted = new_program_frame(kFetchFrameName))) return xcl::fail(s, err::kOutOfMemory);
  const ErrorCode compiled = compile_cursor_fragment(s, s->submitted, name.c_str());
  if (compiled != 0) {
    free_program_frame(s->submitted);
    s->submitted = nullptr;
    xcl::fail(s, compiled);
    s->api.detailed = 1;
    return -1;
  }
  const ErrorCode started = select_session_program(s);
  if (started != 0) return xcl::fail(s, started);
  return 0;
}

MoveResult first_move(XclCursor& x, std::int32_t position) {
  if (position == XCL_NEXT) return cursor_next(x.cursor);
  if (position == XCL_FIRST) return cursor_first(x.cursor);
  return cursor_absolute(x.cursor, position);
}

}  // namespace

std::int16_t xcl_fetch_row(std::int32_t handle, XclCursorId id, std::int32_t* rows, std::int32_t position,
                           std::int32_t* status, std::int32_t time_limit) {
  const std::uint32_t start = clock_tick();
  std::int32_t local_status = 0;
  if (!status) status = &local_status;
  *status = 0;
  if (!xcl::session_for(handle)) return -1;
  const std::int16_t wait = xcl::item_wait(time_limit);
  std::int16_t ran = xcl::run_program(handle, wait);
  if (ran != kProgramEnded) return ran;
  SessionRecord* s = current_session();
  XclCursor* x = xcl::cursor_for(s, id);
  if (!x) return -1;
  x->expiry = 0;  // a cursor fetched from no longer expires
  const std::int32_t wanted = rows ? *rows : 1;
  // The caller's buffers have room for the wanted rows only.
  if (wanted < 1) {
    if (rows) *rows = 0;
    return 0;
  }
  if (position > 0 && x->cursor->mode != cursor_mode::kScrolling) return xcl::fail(s, err::kMotionNotSupported);
  std::int32_t delivered = 0;
  const auto finish = [&](std::int16_t none) -> std::int16_t {
    if (rows) *rows = delivered;
    return delivered > 0 ? 0 : none;
  };
  for (;;) {
    const MoveResult moved = delivered > 0 ? cursor_next(x->cursor) : first_move(*x, position);
    if (moved == kMoveOnRow) {
      if (deliver_row(handle, s, *x, delivered, status) != 0) return -1;
      ++delivered;
    } else if (moved == kMoveNeedRows) {
      if (start_fetch_program(s, *x) != 0) return -1;
    } else {
      return finish(XCL_END_OF_ROWS);
    }
    if (delivered >= wanted) return finish(0);
    std::int16_t left = wait;
    if (wait == kNoWait) {
      if (moved == kMoveNeedRows) return finish(kNotInTime);
    } else if (wait != kNoLimit) {
      const std::int32_t elapsed = tick_diff(clock_tick(), start) / static_cast<std::int32_t>(kMsPerHundredth);
      if (wait - elapsed < 1) return finish(kNotInTime);
      left = static_cast<std::int16_t>(wait - elapsed);
    }
    if (moved == kMoveNeedRows) {
      ran = xcl::run_program(handle, left);
      if (ran != kProgramEnded) return ran;
      // The program may have ended the cursor's life.
      if (!(x = xcl::cursor_for(s, id))) return -1;
    }
  }
}

}  // namespace brenvox
