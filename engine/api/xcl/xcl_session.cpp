// The steps the cursor API calls share.
#include "engine/api/xcl/xcl_session.h"

#include "engine/api/cl/cl_calls.h"
#include "engine/api/cl/sessions.h"
#include "engine/base/error_codes.h"
#include "engine/cursors/api_cursors.h"
#include "engine/session/session.h"

namespace brenvox::xcl {

namespace {
constexpr std::int32_t kLargestWait = 32767;
}  // namespace

SessionRecord* session_for(std::int32_t handle) {
  SessionRecord* s = session_at(handle_slot(handle));
  if (!s) {
    ApiErrorRecord& r = engine().fallback;
    r = {};
    r.origin = kOriginClient;
    r.code = err::kInvalidSession;
    return nullptr;
  }
  set_current_session(s);
  // An earlier call's own failure is not the program's: left standing, it
  // would make the item call refuse every later call.
  if (!s->api.detailed) s->api.code = s->api.code2 = 0;
  return s;
}

std::int16_t fail(SessionRecord* s, ErrorCode code, ErrorCode code2) {
  s->api.detailed = 0;
  s->api.origin = kOriginClient;
  s->api.code = code;
  s->api.code2 = code2;
  return -1;
}

XclCursor* cursor_for(SessionRecord* s, XclCursorId id) {
  XclCursor* x = xcl_cursor_find(id);
  if (!x) fail(s, err::kInvalidCursorId);
  return x;
}

std::int16_t item_wait(std::int32_t limit) {
  if (limit > kLargestWait) return -1;
  return static_cast<std::int16_t>(limit & 0xFFFF);
}

std::int16_t run_program(std::int32_t handle, std::int16_t wait) {
  const std::int16_t r = cl_get_item(handle, wait, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The item call may have run other sessions; its own failure stays
  // recorded for CLGetErr.
  set_current_session(session_at(handle_slot(handle)));
  return r;
}

}  // namespace brenvox::xcl
