// The exported CL* functions: each takes the busy flag, attaches the engine
// on the first call, runs its worker and clears the flag.
#include <sched.h>

#include <cstdint>

#include "engine/api/cl/busy_flag.h"
#include "engine/api/cl/cl_calls.h"
#include "engine/api/cl/call_guard.h"
#include "engine/api/cl/engine_attach.h"
#include "engine/api/cl/exported_call.h"
#include "engine/include/brenvox/cl.h"
#include "engine/session/session.h"

namespace brenvox {

namespace {

// A thread-local's address is never null and differs between live threads, so it serves as an
// owner tag and leaves 0 free to mean that nobody is inside.
std::uintptr_t this_thread_tag() {
  static thread_local char tag;
  return reinterpret_cast<std::uintptr_t>(&tag);
}

}  // namespace

// Waits while another thread is inside the library. A call from inside the
// library on the same thread (a message callback) cannot wait: the outer
// call holds the flag until the callback returns.
BusyEntry api_busy_enter() {
  const std::uintptr_t me = this_thread_tag();
  for (;;) {
    // Reset on each pass, because a failed exchange writes the current owner into it. The weak
    // exchange may also fail with 0 still there, which simply leads to another try.
    std::uintptr_t expected = 0;
    if (engine().busy.owner.compare_exchange_weak(expected, me, std::memory_order_acquire)) return BusyEntry::kTaken;
    // Only this thread stores its own tag, so a match means an outer call here holds the flag; the
    // inner call must not clear it.
    if (expected == me) return BusyEntry::kReentered;
    sched_yield();
  }
}

// One attempt without waiting, hence the strong exchange. It also gives false when the calling
// thread itself holds the flag.
bool api_busy_try_enter() {
  std::uintptr_t expected = 0;
  return engine().busy.owner.compare_exchange_strong(expected, this_thread_tag(), std::memory_order_acquire);
}

// The store is unconditional, so only the call that took the flag may make it. Release pairs with
// the acquire on entry, letting the next owner see this one's writes.
void api_busy_leave() { engine().busy.owner.store(0, std::memory_order_release); }

}  // namespace brenvox

using namespace brenvox;

extern "C" {

int16_t CLInit(CLHandle* handle, const char* host, const char* user, const char* password, const char* connect) {
  return guarded(0, [&] { return cl_init(handle, host, user, password, connect); });
}
int16_t CLEnd(CLHandle handle) {
  return guarded(handle, [&] { return cl_end(handle); });
}
int16_t CLSend(CLHandle handle, const char* text, int32_t length) {
  return guarded(handle, [&] { return cl_send(handle, text, length); });
}
int16_t CLSendItem(CLHandle handle, uint16_t type, uint16_t length, int16_t scale, uint32_t flags, const void* data) {
  return guarded(handle, [&] { return cl_send_item(handle, type, length, scale, flags, data); });
}
int16_t CLExec(CLHandle handle) {
  return guarded(handle, [&] { return cl_exec(handle); });
}
int16_t CLState(CLHandle handle) {
  // From a callback this runs only for the session being worked for; another handle gets -1.
  return guarded_callback(handle, [&] { return cl_state(handle); });
}
int16_t CLGetItem(CLHandle handle, int16_t wait, uint16_t* type, uint16_t* length, uint16_t* scale,
                  uint16_t* flags, void* buffer) {
  return guarded(handle, [&] { return cl_get_item(handle, wait, type, length, scale, flags, buffer); });
}
int16_t CLUnGetItem(CLHandle handle) {
  return guarded(handle, [&] { return cl_unget_item(handle); });
}
int16_t CLGetErr(CLHandle handle, int32_t* code, int32_t* code2, char* text1, char* text2, char* message) {
  // With report the worker runs without an attach, so the reason for a failed attach can still be
  // read.
  return guarded_callback(
      handle, [&] { return cl_get_err(handle, code, code2, text1, text2, message); }, WhenDetached::report);
}
int16_t CLBreak(CLHandle handle, int16_t mode) {
  return guarded(handle, [&] { return cl_break(handle, mode); });
}
int16_t CLConInfo(CLHandle handle, int16_t session, int32_t* handle_word, uint16_t* version, char* host,
                  char* user, char* text3, char* text4, uint32_t* start_tick, int32_t* state) {
  return guarded_callback(handle, [&] {
    return cl_con_info(handle, session, handle_word, version, host, user, text3, text4, start_tick, state);
  });
}
int16_t CLIdle(void) {
  return guarded(0, [] { return cl_idle(); });
}

}  // extern "C"
