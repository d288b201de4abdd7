/*
 * Programs are collected piece by piece in a session's submitted frame, compiled and started by
 * cl_exec, and their output is then read item by item. A handle carries the session number in its
 * high 16 bits, and each call resolves it first. Failures are kept in the session's record, or in
 * a process-wide one when there is no session, for cl_get_err to report. A negative recorded code
 * makes cl_exec, cl_state and cl_get_item answer -1 until a new submission or a break clears it.
 */
#include "engine/api/cl/cl_calls.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/sessions.h"
#include "engine/base/error_codes.h"
#include "engine/interp/frames.h"
#include "engine/interp/interp.h"
#include "engine/interp/output_stream.h"
#include "engine/messages/message_text.h"
#include "engine/net/connection_manager.h"
#include "engine/session/session.h"
#include "engine/wire/type_word.h"
#include "platform/clock/clock.h"

namespace brenvox {

namespace {

constexpr std::uint16_t kLibraryVersion = 13603;
constexpr std::int16_t kAnyType = 64;
constexpr std::uint16_t kSkipType = 65535;
constexpr std::uint32_t kMaxReport = 32767;
constexpr std::size_t kTextOut = 64;
constexpr std::size_t kMessageOut = 256;

SessionRecord* session_of(std::int32_t handle) { return session_at(handle_slot(handle)); }

// With detailed set, cl_get_err takes its report from the session's error record, which has
// location and line; otherwise it uses the code and origin stored here.
void record(SessionRecord* s, std::uint8_t detailed, std::int16_t origin, ErrorCode code) {
  ApiErrorRecord& r = s ? s->api : engine().fallback;
  r.detailed = detailed;
  r.origin = origin;
  r.code = code;
  r.code2 = 0;
}

std::int16_t bad_handle() {
  record(nullptr, 0, kOriginClient, err::kInvalidSession);
  return -1;
}

// Both records are cleared, since an old negative code would make the following cl_exec refuse at
// once.
void clear_for_submit(SessionRecord* s) {
  record(s, 0, kOriginClient, 0);
  s->error.final_error = 0;
  s->error.code = 0;
  s->error.code2 = 0;
}

// The name matters only when the frame is created; a frame that already exists keeps the name it
// has.
bool ensure_frame(SessionRecord* s, const char* name) {
  if (!s->submitted) s->submitted = new_program_frame(name);
  return s->submitted != nullptr;
}

void drop_submitted(SessionRecord* s) {
  free_program_frame(s->submitted);
  s->submitted = nullptr;
}

// The move to the next item is put off until the next call that needs one. Until then a delivered
// item is still current, which is what lets cl_unget_item take it back by clearing the flag.
void advance_if_consumed(SessionRecord* s) {
  if (s->api.item_consumed) {
    output_next_item(s, false);
    s->api.item_consumed = 0;
  }
}

// The program has ended: -2 without error, -1 otherwise.
std::int16_t ended(SessionRecord* s) {
  record(s, 1, 0, s->error.final_error);
  return s->error.final_error == 0 ? -2 : -1;
}

// The caller's buffer must hold 64 bytes; longer text is cut to 63 characters, and a null buffer
// is skipped.
void put_text(char* out, const char* text) {
  if (out) std::snprintf(out, kTextOut, "%s", text);
}

}  // namespace

// The reset itself may throw; the error then goes to the process-wide record, so that nothing
// leaves this noexcept function.
std::int16_t cl_call_failed(std::int32_t handle, ErrorCode code) noexcept {
  try {
    SessionRecord* s = session_of(handle);
    // The interrupted program cannot go on: its state is not known.
    if (s && s->state != kStateIdle) session_reset(s);
    record(s, 0, kOriginClient, code);
  } catch (...) {
    record(nullptr, 0, kOriginClient, code);
  }
  return -1;
}

std::int32_t handle_slot(std::int32_t handle) {
  // Numbers in handles start at 1: 0x00010005 names slot 0, and a high half of 0 gives -1, no
  // session.
  const auto slot = static_cast<std::int16_t>((static_cast<std::uint32_t>(handle) >> 16) - 1);
  return session_at(slot) ? slot : -1;
}

std::int16_t cl_init(std::int32_t* handle, const char* host, const char* user, const char* password,
                     const char* connect) {
  std::int16_t slot = 0, origin = kOriginClient;
  const ErrorCode r = session_create(&slot, user, password, connect, host, &origin);
  // The low 16 bits belong to the caller and are preserved. With 5 there and slot 0 the handle
  // becomes 0x00010005; after a failure it is 5, which names no session.
  const std::uint32_t low = handle ? static_cast<std::uint32_t>(*handle) & 0xFFFF : 0;
  if (r != 0) {
    if (handle) *handle = static_cast<std::int32_t>(low);
    record(nullptr, 0, origin, r);
    return -1;
  }
  if (handle) *handle = static_cast<std::int32_t>((static_cast<std::uint32_t>(slot + 1) << 16) | low);
  return 0;
}

std::int16_t cl_end(std::int32_t handle) {
  const std::int32_t slot = handle_slot(handle);
  if (slot < 0) return bad_handle();
  const ErrorCode r = end_session(static_cast<std::int16_t>(slot));
  // The session may be gone by now, so the result goes to the process-wide record.
  record(nullptr, 0, kOriginClient, r);
  return r == 0 ? 0 : -1;
}

std::int16_t cl_send(std::int32_t handle, const char* text, std::int32_t length) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  clear_for_submit(s);
  if (!ensure_frame(s, "API")) {
    record(s, 0, kOriginClient, err::kOutOfMemory);
    return -1;
  }
  // Only the low 16 bits of the length count, read as signed: 65535 becomes -1.
  const auto n = static_cast<std::int16_t>(length & 0xFFFF);
  const ErrorCode r = text ? submit_append_text(s, s->submitted, text, n) : 0;
  record(s, 0, kOriginClient, r);
  if (r != 0) {
    // A failed piece discards the whole program collected so far, not just that piece.
    drop_submitted(s);
    return -1;
  }
  if (text && s->api_log) {
    log_unfinished_value(s, s->submitted);
    apilog_write(s->api_log.get(), text, n, false);
  }
  return 0;
}

std::int16_t cl_send_item(std::int32_t handle, std::uint16_t type, std::uint16_t length, std::int16_t scale,
                          std::uint32_t flags, const void* data) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  clear_for_submit(s);
  const TypeWord word = make_type_word(type, length, scale);
  // A type with storage is a value added to the program. Of the others only type 0 is accepted,
  // and it sets the program's name.
  if (type_storage(word) != 0) {
    if (!ensure_frame(s, "API")) {
      record(s, 0, kOriginClient, err::kOutOfMemory);
      return -1;
    }
    set_current_session(s);
    const ErrorCode r = submit_append_item(s, s->submitted, word, length, flags, data);
    record(s, 0, kOriginClient, r);
    if (r != 0) {
      drop_submitted(s);
      return -1;
    }
    return 0;
  }
  if (type != 0) {
    record(s, 0, kOriginClient, err::kItemNotInputType);
    return -1;
  }
  // Type 0 names the program.
  const char* text = data ? static_cast<const char*>(data) : "";
  // A length that is negative as a signed 16-bit number, such as 65535, means that the text ends
  // at its terminator.
  std::string name(text, static_cast<std::int16_t>(length) < 0 ? std::strlen(text) : length);
  std::string suffix = scale != 0 ? "-" + std::to_string(scale) : "";
  if (name.size() + suffix.size() >= 32) {
    // The end of a long name is kept, and the result is 31 characters. A name of 30 with scale 12
    // has the suffix "-12", so 31 - 3 - 3 = 25 characters stay between the dots and the suffix.
    const std::size_t keep = 31 - 3 - suffix.size();
    name = "..." + name.substr(name.size() - keep);
  }
  name += suffix;
  if (!ensure_frame(s, name.c_str())) {
    record(s, 0, kOriginClient, err::kOutOfMemory);
    return -1;
  }
  return 0;
}

std::int16_t cl_exec(std::int32_t handle) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  // An error from an earlier submission stops the call here, before it can be cleared below.
  if (s->api.code < 0) return -1;
  advance_if_consumed(s);
  if (s->state != kStateIdle) {
    // The earlier program runs to its end; what it prints is discarded.
    drain_session(s);
  }
  // This comes after the drain so that an error of the earlier program is not taken for one of the
  // new program.
  clear_for_submit(s);
  if (s->submitted) log_unfinished_value(s, s->submitted);
  // Whatever becomes of this program, the log's next one starts afresh.
  apilog_end_program(s->api_log.get());
  if (s->submitted) {
    const ErrorCode c = compile_frame(s, s->submitted);
    record(s, 1, 0, c);
    if (c != 0) {
      // A frame that does not compile is dropped, so the next submission starts empty; the
      // detailed record keeps the compiler's error for cl_get_err.
      drop_submitted(s);
      return -1;
    }
  }
  const ErrorCode r = select_session_program(s);
  record(s, 0, kOriginClient, r);
  if (r != 0) return -1;
  set_current_session(s);
  apilog_exec(s->api_log.get());
  return 0;
}

// Answers 0 for a waiting item, 1 for a waiting null, -6 while the program has none ready, -2
// after a normal end and -1 after an error. An item already delivered is passed over first, so it
// can no longer be ungot after this call.
std::int16_t cl_state(std::int32_t handle) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  if (s->api.code < 0) return -1;
  advance_if_consumed(s);
  if (output_wait_item(s, -2) == 0) {
    OutputItem* item = output_format_item(s);
    if (!item) {
      session_reset(s);
      return -1;
    }
    return (item->flags & kFlagNull) ? 1 : 0;
  }
  if (s->state != kStateIdle) return -6;
  return ended(s);
}

std::int16_t cl_get_item(std::int32_t handle, std::int16_t wait, std::uint16_t* type, std::uint16_t* length,
                         std::uint16_t* scale, std::uint16_t* flags, void* buffer) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  if (s->api.code < 0) return -1;
  // type and length are both input and output, so the request is read before the item's own values
  // overwrite it. Without a type any type is accepted, and without a length the size passed on is
  // -1.
  const std::uint16_t requested = type ? *type : kAnyType;
  const std::int32_t size = length ? *length : -1;
  advance_if_consumed(s);
  if (output_wait_item(s, wait) != 0) {
    if (s->state != kStateIdle) return -5;
    return ended(s);
  }
  OutputItem* item = output_format_item(s);
  if (!item) {
    session_reset(s);
    return -1;
  }
  const bool null = item->flags & kFlagNull;
  if (flags) *flags = static_cast<std::uint16_t>(item->flags);
  if (type) *type = static_cast<std::uint16_t>(item->dal_type);
  if (scale) *scale = static_cast<std::uint16_t>(type_scale(item->type));
  if (buffer && requested != 0 && requested != kSkipType) {
    // A mismatch leaves the item unconsumed, with its real type already stored in type, so the
    // caller can ask again correctly.
    if (requested != kAnyType && requested != item->dal_type) return -3;
    // From here the item counts as delivered, and the next call that needs an item asks the output
    // to move on.
    s->api.item_consumed = 1;
    const std::uint32_t n = output_deliver(s, item, size, static_cast<std::uint8_t*>(buffer));
    if (s->api.code < 0) {
      session_reset(s);
      return -1;
    }
    // Only part of the value has been delivered, and the flag tells the caller to call again for
    // the rest.
    if (item->piece > 0 && item->piece < item->length && flags) *flags |= kFlagMore;
    if (length) *length = static_cast<std::uint16_t>(null ? 0 : n);
    return null ? 1 : 0;
  }
  // Skipping needs no buffer. Type 0, or a missing buffer with another type, only describes the
  // item and leaves it current.
  if (requested == kSkipType) {
    // The whole remainder of a long value counts as delivered.
    item->piece = item->length;
    s->api.item_consumed = 1;
  }
  std::uint32_t reported = item->length;
  const bool is_long = item->dal_type == DAL_LONGCHAR || item->dal_type == DAL_LONGBIN;
  // The reported length is limited to 32767. A long type of 40000 bytes reports 32767 with the
  // more flag, while another type of that size records an error and resets the session.
  if (reported > kMaxReport) {
    if (!is_long) {
      record(s, 0, kOriginClient, err::kItemTooLong);
      session_reset(s);
      return -1;
    }
    reported = kMaxReport;
    if (flags) *flags |= kFlagMore;
  }
  // With this option a text of 10 reports 11; at the limit nothing is added.
  if ((cp_text_options(s) & 4) && item->text && reported < kMaxReport) ++reported;
  if (length) *length = static_cast<std::uint16_t>(reported);
  return null ? 1 : 0;
}

std::int16_t cl_unget_item(std::int32_t handle) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  if (s->api.item_consumed) {
    s->api.item_consumed = 0;
    return 0;
  }
  // No item is waiting to be taken back: either none was delivered or a later call has already
  // moved on.
  record(s, 0, kOriginClient, err::kUngetNotAfterGet);
  return -1;
}

std::int16_t cl_get_err(std::int32_t handle, std::int32_t* code, std::int32_t* code2, char* text1, char* text2,
                        char* message) {
  SessionRecord* s = session_of(handle);
  // A handle without a session reads the process-wide record, which is how a failed cl_init or an
  // invalid handle can be explained.
  const ApiErrorRecord& r = s ? s->api : engine().fallback;
  std::string msg;
  std::int32_t c1, c2;
  if (s && r.detailed) {
    const ErrorRecord& e = s->error;
    c1 = e.code;
    c2 = e.code2;
    put_text(text1, error_text1(e));
    put_text(text2, error_text2(e));
    char text[kMessageOut];
    get_error_text(e, text, sizeof text);
    msg = e.location;
    if (e.line != 0) msg += ", line " + std::to_string(e.line);
    msg += ": ";
    msg += text;
    if (e.code == 0) msg = "OK";
  } else {
    c1 = r.code;
    c2 = r.code2;
    put_text(text1, "");
    put_text(text2, "");
    const char* origin = r.origin == kOriginNetwork ? "network: " : r.origin == kOriginServer ? "server: " : "client: ";
    char text[kMessageOut];
    api_message_text(r.code, r.code2, text, sizeof text);
    msg = std::string("API@") + origin + text;
    if (r.code == 0) msg = "OK";
  }
  if (message) {
    // The caller's buffer must hold 256 bytes; a longer message is cut to 255 so that the
    // terminator fits.
    const std::size_t n = msg.size() < kMessageOut ? msg.size() : kMessageOut - 1;
    std::memcpy(message, msg.data(), n);
    message[n] = 0;
  }
  if (code) *code = c1;
  if (code2) *code2 = c2;
  if (s) apilog_get_err(s->api_log.get(), c1, c2);
  return 0;
}

std::int16_t cl_break(std::int32_t handle, std::int16_t mode) {
  SessionRecord* s = session_of(handle);
  if (!s) return bad_handle();
  // Mode 0 stops the program but keeps the session usable, with its error and any pending unget
  // cleared. Any other mode ends the session, and its result goes to the process-wide record.
  if (mode == 0) {
    session_reset(s);
    s->api.item_consumed = 0;
    record(s, 0, kOriginClient, 0);
    return 0;
  }
  const ErrorCode r = end_session(s->slot);
  record(nullptr, 0, kOriginClient, r);
  return r == 0 ? 0 : -1;
}

std::int16_t cl_con_info(std::int32_t handle, std::int16_t session, std::int32_t* handle_word,
                         std::uint16_t* version, char* host, char* user, char* text3, char* text4,
                         std::uint32_t* start_tick, std::int32_t* state) {
  if (version) *version = kLibraryVersion;
  SessionRecord* own = session_of(handle);
  // A negative session reports nothing about a session; of these numbers only -1 has an effect.
  if (session < 0) {
    if (!own) return bad_handle();
    if (session == -1) {
      own->message_callback = reinterpret_cast<void (*)(void*)>(handle_word);
      own->message_user_data = version;
    }
    return 0;
  }
  std::int32_t slot;
  std::int32_t reported = handle;
  if (session == 0) {
    if (!own) return bad_handle();
    slot = own->slot;
  } else {
    // Session numbers count from 1 and slots from 0. The handle for the state query is rebuilt
    // from the number and the caller's low bits: session 3 with low bits 7 gives 0x00030007.
    slot = session - 1;
    reported = static_cast<std::int32_t>((static_cast<std::uint32_t>(session) << 16) |
                                         (static_cast<std::uint32_t>(handle) & 0xFFFF));
  }
  const ErrorCode check = check_session_number(slot);
  // An unused session number answers 1 and one out of range -8, so a caller can walk through the
  // numbers and tell a gap from the end.
  if (check == err::kInvalidSession) return 1;
  if (check == err::kSessionRange) return -8;
  SessionRecord* s = session_at(slot);
  if (session > 0 && handle_word)
    *handle_word = static_cast<std::int32_t>((static_cast<std::uint32_t>(session) << 16) |
                                             (static_cast<std::uint32_t>(*handle_word) & 0xFFFF));
  // Sessions have no dataserver connection in this build: empty host and user.
  put_text(host, "");
  put_text(user, "");
  put_text(text3, "");
  put_text(text4, "");
  if (start_tick) *start_tick = s->start_tick;
  // This is a full cl_state call on that session: it can move past a delivered item and record the
  // end of a program.
  if (state) *state = cl_state(reported);
  return 0;
}

std::int16_t cl_idle() {
  EngineState& e = engine();
  if ((e.library_options & 2) && e.open_count > 0) {
    // The slice may make other sessions current, so the caller's one is put back afterwards.
    SessionRecord* saved = current_session();
    run_sessions_slice(nullptr, clock_tick() + 100);
    set_current_session(saved);
  }
  // The network is polled even when no session is open or the option for running sessions is off.
  net::cl_idle_poll(false);
  return 0;
}

}  // namespace brenvox
