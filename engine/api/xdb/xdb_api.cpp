// The xDB exports: each converts its arguments, calls the worker of the
// matching CL export under the busy flag and maps the result.
#include "brenvox/xdb.h"

#include "engine/api/cl/busy_flag.h"
#include "engine/api/cl/cl_calls.h"
#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/engine_attach.h"
#include "engine/api/xdb/pascal_text.h"
#include "engine/api/xdb/type_codes.h"
#include "engine/session/session.h"

using namespace brenvox;

namespace {

// Room for a worker's output text; the message is cut to 256 bytes by the
// worker, the other texts are names and arguments.
constexpr std::size_t kTextRoom = 1024;

// Runs one worker under the busy flag; a re-entry from inside a callback
// fails instead of waiting for itself, and nothing thrown gets past. The
// error report runs without attaching: it tells why an attach failed.
template <typename Call>
std::int16_t under_flag(std::int32_t handle, std::int16_t (*map)(std::int16_t), Call call,
                        bool needs_engine = true) {
  if (api_busy_enter() == BusyEntry::kReentered) return XDB_ERROR;
  const std::int16_t result = without_exceptions(handle, [&]() -> std::int16_t {
    if (needs_engine) {
      if (const std::int16_t r = engine_attach_lazily()) return r;
    }
    return call();
  });
  api_busy_leave();
  return map(result);
}

}  // namespace

extern "C" {

int16_t xInitDBPack(void) { return 0; }

int16_t xDBInit(int32_t* handle, int32_t, const unsigned char* host, const unsigned char* user,
                const unsigned char* password, const unsigned char* connect) {
  return under_flag(0, xdb_result_a, [&] {
    PascalInput h(host), u(user), p(password), c(connect);
    return cl_init(handle, h.text(), u.text(), p.text(), c.text());
  });
}

int16_t xDBEnd(int32_t handle) {
  return under_flag(handle, xdb_result_a, [&] { return cl_end(handle); });
}

int16_t xDBGetConnInfo(int32_t handle, int16_t session_number, int32_t* handle_word,
                       uint32_t* version, int32_t, unsigned char* host, unsigned char* user,
                       unsigned char* third, unsigned char* fourth, uint32_t* start_tick,
                       int16_t* state) {
  char texts[4][kTextRoom] = {};
  std::int32_t state_word = 0;
  std::uint16_t version_word = 0;
  return under_flag(handle, xdb_result_a, [&] {
    std::int16_t result =
        cl_con_info(handle, session_number, handle_word,
                    &version_word, texts[0], texts[1], texts[2], texts[3], start_tick, &state_word);
    if (version != nullptr) *version = version_word;
    if (result == 0) {
      pascal_from_text(host, texts[0]);
      pascal_from_text(user, texts[1]);
      pascal_from_text(third, texts[2]);
      pascal_from_text(fourth, texts[3]);
      if (state != nullptr) *state = static_cast<int16_t>(state_word);
    }
    return result;
  });
}

int16_t xDBGetSessionNum(int32_t handle, int16_t* number) {
  if (number != nullptr) *number = static_cast<int16_t>(handle >> 16);
  return 0;
}

int16_t xDBSend(int32_t handle, const char* text, int16_t length) {
  return under_flag(handle, xdb_result_a, [&] { return cl_send(handle, text, length); });
}

int16_t xDBSendItem(int32_t handle, uint32_t type_code, int16_t length, int16_t scale,
                    uint32_t flags, const void* data) {
  std::uint16_t type = xdb_type_number(type_code);
  return under_flag(handle, xdb_result_a, [&] {
    return cl_send_item(handle, type, static_cast<std::uint16_t>(length), scale, flags, data);
  });
}

int16_t xDBExec(int32_t handle) {
  return under_flag(handle, xdb_result_a, [&] { return cl_exec(handle); });
}

int16_t xDBState(int32_t handle) {
  return under_flag(handle, xdb_result_b, [&] { return cl_state(handle); });
}

int16_t xDBGetErr(int32_t handle, int32_t* code, int32_t* second_code, unsigned char* text1,
                  unsigned char* text2, unsigned char* message) {
  char texts[3][kTextRoom] = {};
  return under_flag(handle, xdb_result_a, [&] {
    std::int16_t result = cl_get_err(handle, code, second_code, texts[0], texts[1], texts[2]);
    pascal_from_text(text1, texts[0]);
    pascal_from_text(text2, texts[1]);
    pascal_from_text(message, texts[2]);
    return result;
  }, false);
}

int16_t xDBBreak(int32_t handle, uint8_t mode) {
  return under_flag(handle, xdb_result_a, [&] { return cl_break(handle, mode); });
}

int16_t xDBGetItem(int32_t handle, int16_t wait, uint32_t* type_code, int16_t* length,
                   int16_t* scale, int16_t* flags, void* buffer) {
  std::uint16_t type = xdb_type_number(type_code != nullptr ? *type_code : 0);
  return under_flag(handle, xdb_result_b, [&] {
    std::int16_t result =
        cl_get_item(handle, wait, type_code != nullptr ? &type : nullptr,
                    reinterpret_cast<std::uint16_t*>(length), reinterpret_cast<std::uint16_t*>(scale),
                    reinterpret_cast<std::uint16_t*>(flags), buffer);
    if (type_code != nullptr) *type_code = xdb_type_code(type);
    return result;
  });
}

int16_t xDBUnGetItem(int32_t handle) {
  return under_flag(handle, xdb_result_a, [&] { return cl_unget_item(handle); });
}

// Gives the sessions time only when nobody is inside the library.
void xDBIdle(void) {
  if ((engine().library_options & 2) == 0 || !api_busy_try_enter()) return;
  if (engine_attach_lazily() == 0) cl_idle();
  api_busy_leave();
}

}  // extern "C"
