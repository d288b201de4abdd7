/*
 * Replaces the workers, the busy flag and the engine attach with versions that share one global
 * record, so the xDB exports can be run without a real session. A test presets that record, calls
 * an export, and then reads the log and the flag. Workers fill their outputs first and log last,
 * and the logging helper hands back the preset result, so outputs are written even when that
 * result is a failure.
 */
#include "engine/api/xdb/tests/fake_client.h"

#include <cstring>

#include "engine/api/cl/busy_flag.h"
#include "engine/api/cl/cl_calls.h"
#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/engine_attach.h"
#include "engine/session/session.h"

namespace brenvox {

namespace testing {
// Shared by all tests of the program; calls and flags pile up until a test assigns a fresh object.
FakeClient fake;
}
using testing::fake;

namespace {

// Quotes a text, so that a null pointer (null) and an empty text ('') differ in the log.
std::string str(const char* text) { return text == nullptr ? "null" : std::string("'") + text + "'"; }

// The answer is the same preset result whichever worker was called; only the log tells them apart.
std::int16_t record(std::string call) {
  fake.calls.push_back(std::move(call));
  return fake.result;
}

// Copies without a bound: a non-null target must hold the text and its terminator.
void put(char* target, const std::string& text) {
  if (target != nullptr) std::strcpy(target, text.c_str());
}

}  // namespace

// Unlike the workers, answers -1 whatever result is preset.
std::int16_t cl_call_failed(std::int32_t handle, ErrorCode code) noexcept {
  record("failed(" + std::to_string(handle) + "," + std::to_string(code) + ")");
  return -1;
}
std::int16_t cl_init(std::int32_t* handle, const char* host, const char* user,
                     const char* password, const char* connect) {
  // On success the session number 3 goes into the high half and the caller's low half stays: 7
  // becomes 3 * 65536 + 7 = 196615.
  if (fake.result == 0) *handle = static_cast<std::int32_t>((3u << 16) | (*handle & 0xFFFF));
  return record("init(" + str(host) + "," + str(user) + "," + str(password) + "," + str(connect) +
                ")");
}
std::int16_t cl_end(std::int32_t handle) { return record("end(" + std::to_string(handle) + ")"); }
std::int16_t cl_con_info(std::int32_t handle, std::int16_t number, std::int32_t* handle_word,
                         std::uint16_t* version, char* host, char* user, char* third, char* fourth,
                         std::uint32_t* start_tick, std::int32_t* state) {
  if (version != nullptr) *version = 13603;
  put(host, fake.texts[0]);
  put(user, fake.texts[1]);
  put(third, fake.texts[2]);
  put(fourth, fake.texts[3]);
  if (start_tick != nullptr) *start_tick = 4242;
  if (state != nullptr) *state = fake.state;
  return record("con_info(" + std::to_string(handle) + "," + std::to_string(number) + "," +
                std::to_string(handle_word != nullptr ? *handle_word : 0) + ")");
}
std::int16_t cl_send(std::int32_t handle, const char* text, std::int32_t length) {
  return record("send(" + std::to_string(handle) + "," + str(text) + "," + std::to_string(length) +
                ")");
}
std::int16_t cl_send_item(std::int32_t handle, std::uint16_t type, std::uint16_t length,
                          std::int16_t scale, std::uint32_t flags, const void* data) {
  // The data is logged as zero-terminated text and the length is not applied to it, so tests have
  // to send strings.
  return record("send_item(" + std::to_string(handle) + "," + std::to_string(type) + "," +
                std::to_string(length) + "," + std::to_string(scale) + "," +
                std::to_string(flags) + "," + str(static_cast<const char*>(data)) + ")");
}
std::int16_t cl_exec(std::int32_t handle) { return record("exec(" + std::to_string(handle) + ")"); }
std::int16_t cl_state(std::int32_t handle) { return record("state(" + std::to_string(handle) + ")"); }
std::int16_t cl_get_err(std::int32_t handle, std::int32_t* code, std::int32_t* second_code,
                        char* text1, char* text2, char* message) {
  *code = fake.code;
  *second_code = fake.second_code;
  put(text1, fake.texts[0]);
  put(text2, fake.texts[1]);
  put(message, fake.texts[2]);
  return record("get_err(" + std::to_string(handle) + ")");
}
std::int16_t cl_break(std::int32_t handle, std::int16_t mode) {
  return record("break(" + std::to_string(handle) + "," + std::to_string(mode) + ")");
}
std::int16_t cl_get_item(std::int32_t handle, std::int16_t wait, std::uint16_t* type,
                         std::uint16_t* length, std::uint16_t* scale, std::uint16_t* flags,
                         void* buffer) {
  // Taken before the type is overwritten below, so the log shows what the caller asked for.
  std::string requested = type != nullptr ? std::to_string(*type) : "null";
  if (type != nullptr && fake.touch_type) *type = fake.item_type;
  if (length != nullptr) *length = 5;
  if (scale != nullptr) *scale = 2;
  if (flags != nullptr) *flags = 1;
  // Five bytes without a terminator, whatever length the caller passed in; the buffer must have
  // room for them.
  if (buffer != nullptr) std::memcpy(buffer, "hello", 5);
  return record("get_item(" + std::to_string(handle) + "," + std::to_string(wait) + "," +
                requested + ")");
}
std::int16_t cl_unget_item(std::int32_t handle) {
  return record("unget_item(" + std::to_string(handle) + ")");
}
std::int16_t cl_idle() { return record("idle()"); }

// Never waits: a preset re-entry is refused and leaves the flag as it was, otherwise the flag is
// simply set.
BusyEntry api_busy_enter() {
  if (fake.reentry) return BusyEntry::kReentered;
  fake.busy = true;
  return BusyEntry::kTaken;
}
bool api_busy_try_enter() {
  if (fake.busy) return false;
  fake.busy = true;
  return true;
}
void api_busy_leave() { fake.busy = false; }
// Reports success, so the exports go on to their worker.
std::int16_t engine_attach_lazily() { return 0; }

}  // namespace brenvox
