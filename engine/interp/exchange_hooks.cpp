// What the request exchange below hands up to the interpreter: raising a
// program's errors, waiting for a reply, ending a program, restoring the
// running format block and queueing server output.
#include "engine/interp/exchange_hooks.h"

#include <string>

#include "engine/interp/interp.h"
#include "engine/interp/output_stream.h"
#include "engine/interp/raise.h"
#include "engine/net/reply_dispatch.h"
#include "engine/session/session.h"

namespace brenvox {
namespace {

void raise_from_exchange(ErrorCode code, std::int16_t code2, std::int16_t origin, std::uint16_t line,
                         std::string_view text1, std::string_view text2) {
  SessionRecord* s = current_session();
  if (!s) return;
  // The texts come from a reply and end where it ends: copied whole, so
  // that long ones reach the session's error detail.
  const std::string t1(text1), t2(text2);
  set_error_full(code, code2, line, origin, t1.empty() ? nullptr : t1.c_str(), t2.empty() ? nullptr : t2.c_str(),
                 nullptr);
  if (finish_error(true)) s->error.origin = kOriginClient;
}

void restore_running_format() {
  if (SessionRecord* s = current_session()) use_session_format(s);
}

bool queue_output(std::uint8_t* reply, std::uint32_t length, wire::ByteOrder order, std::uint32_t) {
  return output_server_buffer(reply, length, order == wire::ByteOrder::big);
}

}  // namespace

void install_exchange_hooks() {
  ExchangeHooks& h = exchange_hooks();
  h.raise = raise_from_exchange;
  h.current_line = error_location;
  h.wait_for_reply = request_stop_or_error;
  h.end_program = end_program;
  h.restore_format = restore_running_format;
  h.queue_server_output = queue_output;
}

}  // namespace brenvox
