// The session's API log as the cursor API switches and writes it, and the
// session's message callback.
#include "engine/api/xcl/xcl_calls.h"
#include "engine/api/xcl/xcl_session.h"
#include "engine/apilog/api_log.h"
#include "engine/base/error_codes.h"
#include "engine/session/session.h"

namespace brenvox {

// Manages the log held in s->api_log, which is opened, written and released here, and stores the
// session's message callback.
std::int16_t xcl_start_logging(std::int32_t handle, const char* file) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  // Slots count from 0, so the log for slot 0 is given number 1.
  if (!apilog_open(s->api_log, static_cast<std::uint32_t>(s->slot + 1), file))
    return xcl::fail(s, err::kCannotExecuteFile);
  return 0;
}

std::int16_t xcl_log_str(std::int32_t handle, const char* text, std::int32_t new_line) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  // Without an open log, or with null text, nothing is written and the call still succeeds.
  if (s->api_log && text) apilog_write(s->api_log.get(), text, -1, new_line != 0);
  return 0;
}

std::int16_t xcl_stop_logging(std::int32_t handle) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  apilog_release(s->api_log);
  return 0;
}

std::int16_t xcl_set_message_callback(std::int32_t handle, void (*callback)(void*), void* user_data) {
  SessionRecord* s = xcl::session_for(handle);
  if (!s) return -1;
  // Callback and user data are replaced as a pair, so pass both on each call.
  s->message_callback = callback;
  s->message_user_data = user_data;
  return 0;
}

}  // namespace brenvox
